// Fuzzes load, edit and save: a document is loaded, a few editor commands
// run on it, and it is saved and loaded again. Every line the commands left
// as it was read is written with its bytes as read, in order; the saved
// file loads back to the edited document. The first byte says how many of
// the next bytes are commands and which encoding the document is read in;
// the rest is the document.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "load_model.h"
#include "platform/errors.h"
#include "platform/keynames.h"
#include "platform/pool.h"
#include "platform/script_console.h"
#include "platform/testhooks.h"
#include "platform/video.h"
#include "shared.h"
#include "shell/state.h"

namespace {

std::map<std::string, std::string> files;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "roundtrip_fuzzer: %s\n", what);
  std::abort();
}

// The editor's commands that stay in its main loop (no window, no leaving)
// and a few characters to type.
const char* const kCommands[] = {
    "Up",     "Down",   "Left",      "Right",     "Home",     "End",
    "PgUp",   "PgDn",   "Enter",     "Backspace", "Del",      "Ins",
    "Ctrl-Y", "Ctrl-U", "Shift-Ins", "Ctrl-Home", "Ctrl-End",
};
const char kTyped[] = "x ;=\xa0";

kv::pc::RawKey Command(uint8_t b) {
  constexpr size_t n = sizeof kCommands / sizeof *kCommands;
  if (b % 24 < n) return *kv::pc::KeyOfName(kCommands[b % 24]);
  return {static_cast<unsigned char>(kTyped[b % (sizeof kTyped - 1)]), 0,
          false};
}

int Load(const std::string& path, kv::TextArray& lines, kv::TextArray& sections,
         kv::pc::ScriptConsole& console) {
  console.Press(*kv::pc::KeyOfName("Enter"));  // for a notice
  lines.Dim(1);
  sections.Dim(0);
  return kv::LoadVC(path, lines, sections);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::pc::UseMemoryFiles(&files);
  kv::pc::SetScreenSize(25);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t commands = std::min<size_t>(data[0] % 13, size - 1);
  std::string bytes(reinterpret_cast<const char*>(data + 1 + commands),
                    size - 1 - commands);
  kv::ResetSharedState();
  kv::pc::ScriptConsole console(25, 80);
  kv::pc::SetConsole(&console);
  files.clear();
  files["in.cfg"] = bytes;
  // The first byte's rest chooses the encoding the document is read in.
  const kv::pc::Encoding encodings[] = {
      kv::pc::Encoding::kCp866, kv::pc::Encoding::kUtf8,
      kv::pc::Encoding::kKoi8r, kv::pc::Encoding::kCp1251};
  const kv::pc::Encoding encoding = encodings[data[0] / 13 % 4];
  kv::TextArray lines(80, std::string(80, ' '));
  kv::TextArray sections(45, "");
  lines.SetReadAs(encoding);
  if (Load("in.cfg", lines, sections, console) != -1) {
    kv::pc::SetConsole(nullptr);
    return 0;
  }

  kv::pc::ScriptConsole editing(25, 80);
  kv::pc::SetConsole(&editing);
  for (size_t i = 0; i < commands; ++i) editing.Press(Command(data[1 + i]));
  try {
    kv::EditVC("Edit: in.cfg", lines, sections);
  } catch (const kv::ScriptEnd&) {
    // the commands have run out, the document as they left it
  }

  // The bytes of every line still as it was read, in order.
  std::vector<std::string> untouched;
  for (int i = 1; i <= lines.UBound(); ++i) {
    std::string_view b = lines.Bytes(i);
    const kv::LineOrigin& o = lines.Origin(i);
    if (o.kind == kv::LineKind::kRead && !b.empty() &&
        kv::IsLoadedForm(encoding, b.substr(0, b.size() - o.endSize), lines[i]))
      untouched.emplace_back(b);
  }
  kv::pc::ScriptConsole saving(25, 80);
  kv::pc::SetConsole(&saving);
  Check(kv::SaveVC("out.cfg", lines) == -1, "save failed");
  const std::string& out = files["out.cfg"];
  size_t at = 0;
  for (const std::string& b : untouched) {
    size_t found = out.find(b, at);
    Check(found != std::string::npos, "an untouched line is not as read");
    at = found + b.size();
  }

  // Loaded again: the edited document, short of the blank lines that only
  // filled the window; not when the file grew past the limit.
  if (out.size() > 131072) {
    kv::pc::SetConsole(nullptr);
    return 0;
  }
  kv::TextArray again(80, std::string(80, ' '));
  kv::TextArray againSections(45, "");
  again.SetReadAs(encoding);
  Check(Load("out.cfg", again, againSections, saving) == -1,
        "saved document refused");
  int n = again.UBound();
  Check(n <= lines.UBound() || (n == 1 && lines.UBound() == 0),
        "lines added by a save");
  int from = 1;
  if (again.Lead().size() > lines.Lead().size()) {
    // A UTF-8 line whose bytes begin with a byte-order mark came to the top
    // of a file without one: read back, the mark is the file's.
    Check(lines.Lead().empty() && lines.UBound() >= 1 &&
              lines.Bytes(1).starts_with(again.Lead()),
          "a mark the document did not have");
    std::string_view b = lines.Bytes(1);
    std::string first;
    kv::LoadedLineInto(
        encoding,
        b.substr(again.Lead().size(),
                 b.size() - again.Lead().size() - lines.Origin(1).endSize),
        first);
    Check(again[1] == first, "the line after a mark changed");
    from = 2;
  }
  for (int i = from; i <= n && i <= lines.UBound(); ++i)
    Check(again[i] == lines[i], "a line changed by saving and loading");
  // Past the last line loaded again only blank lines that have no bytes
  // to say them: fillers, and a last line without a line end made empty.
  for (int i = n + 1; i <= lines.UBound(); ++i)
    Check(lines[i] == std::string(80, ' ') &&
              (lines.Origin(i).kind == kv::LineKind::kFiller ||
               (lines.Origin(i).kind == kv::LineKind::kRead &&
                lines.Origin(i).endSize == 0)),
          "a line left out of the saved file");
  kv::pc::SetConsole(nullptr);
  return 0;
}
