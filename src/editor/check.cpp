// The check a save runs before its new text replaces the file: the bytes
// written to a file of their own, the command run on it under the
// "Checking the file" notice, and what it said when it did not pass, its
// window taking the cursor to a line it names.
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/edit_state.h"
#include "platform/console/console.h"
#include "platform/files/file.h"
#include "platform/process/check_command.h"
#include "platform/process/errors.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv::edit {

namespace {

// The widest row of the output's window.
constexpr int kOutputWidth = 64;

// The file the check reads, gone whatever way the check ends.
struct CheckFile {
  std::string path;
  CheckFile() = default;
  CheckFile(const CheckFile&) = delete;
  CheckFile& operator=(const CheckFile&) = delete;
  ~CheckFile() { pc::RemoveCheckFile(path); }
};

std::string Replaced(std::string text, const std::string& what,
                     const std::string& with) {
  if (what.empty()) return text;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The check run on bytes under its notice, the screen put back after it;
// its output names the document where it named the check's file.
pc::CheckRun Run(const EditState& st, const std::string& target,
                 const std::string& bytes) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(kNoticeRectBytes, ' ');
  SaveRect(t + 6, 25 + x, t + 17, 58 + x, under);
  MessageVC(" Edit ", FileNameVC(target), "", "", "", message::kChecking);
  pc::CheckRun run;
  CheckFile file;
  try {
    pc::ForgetFailureReason();
    file.path = pc::WriteCheckFile(target, bytes);
  } catch (...) {
    const int number = FailureNumber();  // anything else passes
    run.reason = pc::LastFailureReason();
    if (run.reason.empty()) run.reason = "error " + std::to_string(number);
    run.reason = "can't write the file to check:\n" + run.reason;
  }
  if (!file.path.empty()) {
    run = pc::RunCheck(st.check, file.path);
    run.output = Replaced(Replaced(run.output, file.path, target),
                          BaseOf(file.path), BaseOf(target));
  }
  RestoreRect(t + 6, 25 + x, under);
  return run;
}

// How the check ended, for the question.
std::string Ending(const EditState& st, const pc::CheckRun& run) {
  const std::string name = BaseOf(st.check.front());
  switch (run.ending) {
    case pc::CheckRun::Ending::kFailed:
      if (run.status >= 0)
        return name + " ended with status " + std::to_string(run.status);
      return name + " was ended by signal " + std::to_string(run.signal);
    case pc::CheckRun::Ending::kTimedOut:
      return name + " gave no answer in " + std::to_string(pc::kCheckSeconds) +
             " s";
    default:
      return run.reason.starts_with("can't")
                 ? run.reason
                 : "can't run " + name + ":\n" + run.reason;
  }
}

// The output's window; true when the user chose a row that names a place,
// which line and column then give.
bool ChoosePlace(EditState& st, const std::vector<OutputRow>& rows, int& line,
                 int& column) {
  TextArray entries(0, "");
  entries.Dim(static_cast<int>(rows.size()));
  int index = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    entries[static_cast<int>(i) + 1] = rows[i].text;
    if (index == 0 && rows[i].line > 0) index = static_cast<int>(i) + 1;
  }
  if (index == 0) index = 1;
  int key = 0;
  for (;;) {
    CheckOutputVC(entries, index, key);
    if (key != ResizeCode) break;
    LayOut(st);
  }
  if (key != key::kEnter || index < 1 || rows[index - 1].line == 0)
    return false;
  line = rows[index - 1].line;
  column = rows[index - 1].column;
  return true;
}

}  // namespace

bool CheckBeforeSave(EditState& st, const std::string& target) {
  if (st.check.empty()) return true;
  const std::string bytes = DocumentBytes(st.lines);
  // Nothing is replaced: the file holds them already.
  if (pc::SameBytesOnDisk(target, bytes)) return true;
  const pc::FileStamp before = pc::StampNow(st.path);
  const pc::CheckRun run = Run(st, target, bytes);
  if (run.ending != pc::CheckRun::Ending::kPassed) {
    const std::vector<OutputRow> rows =
        OutputRows(run.output, st.lines.Encoding(), kOutputWidth);
    int line = 0, column = 0;
    if (!rows.empty() && ChoosePlace(st, rows, line, column)) {
      GoToPlace(st, line, column > 0 ? column : 1);
      return false;
    }
    if (MessageVC(" Edit ",
                  pc::NameShown(FileNameVC(target)) + "\n" + Ending(st, run),
                  " Save anyway ", " Continue editing ", "",
                  message::kCheckFailed) != 1)
      return false;
  }
  // Another program may have written the file while the check ran.
  return target != st.path || pc::StampNow(st.path) == before ||
         SaveOverChange(st);
}

}  // namespace kv::edit
