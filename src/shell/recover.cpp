// Opening a document that has a newer emergency copy, or what an
// interrupted save left: the user takes it back, leaves it, or deletes it,
// before the document is loaded.
#include "shell/recover.h"

#include <optional>

#include "document/document.h"
#include "platform/console/console.h"
#include "platform/files/file.h"
#include "platform/rescue/emergency.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// The notice of a file that cannot be read, with the screen under it put
// back: what the loader says of any such file.
void CannotReadNotice(const std::string& path) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(2 + 2 * 34 * 8, ' ');  // the box and its shadow
  SaveRect(t + 10, 25 + x, t + 17, 58 + x, under);
  MessageVC(" Edit ", FileNameVC(path), " Ok ", "", "", message::kCantRead);
  RestoreRect(t + 10, 25 + x, under);
}

// The encoding the copy is read in when the user chose none: its own when
// its bytes tell it, else the document's, so that a copy with too little
// text to tell keeps the document's encoding for its edited lines.
std::optional<pc::Encoding> CopyEncoding(const pc::EmergencyCopy& copy,
                                         const std::string& path) {
  if (EncodingToldBy(copy.path)) return std::nullopt;  // recognised anyway
  std::optional<pc::Encoding> document = EncodingToldBy(path);
  if (document == pc::Encoding::kCp866) return std::nullopt;
  return document;
}

// The encoding the array reads the next file in, for one load.
class ReadAsForOneLoad {
 public:
  ReadAsForOneLoad(Document& lines, std::optional<pc::Encoding> e)
      : lines_(lines), chosen_(lines.ReadAs()) {
    if (e) lines_.SetReadAs(e);
  }
  ~ReadAsForOneLoad() { lines_.SetReadAs(chosen_); }
  ReadAsForOneLoad(const ReadAsForOneLoad&) = delete;
  ReadAsForOneLoad& operator=(const ReadAsForOneLoad&) = delete;

 private:
  Document& lines_;
  std::optional<pc::Encoding> chosen_;
};

// Loads the copy in place of the document; false, with the arrays as they
// were given, when it could not be read.
bool LoadCopy(const pc::EmergencyCopy& copy, const std::string& path,
              Document& lines, TextArray& sections) {
  const int sectionBound = sections.UBound();
  int loaded;
  {
    // A chosen encoding wins over both.
    ReadAsForOneLoad readAs(
        lines, lines.ReadAs() ? std::nullopt : CopyEncoding(copy, path));
    loaded = LoadVC(copy.path, lines, sections);
  }
  if (loaded == -1) {
    if (pc::TakeEmergencyCopy(copy, path)) return true;
    // Another file took the copy's name since it was found.
    CannotReadNotice(copy.path);
  }
  lines.Clear();
  sections.Dim(sectionBound);
  return false;
}

// The notice of a document the old text could not be written back into.
void CannotSaveNotice(const std::string& path) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(2 + 2 * 34 * 8, ' ');
  SaveRect(t + 10, 25 + x, t + 17, 58 + x, under);
  MessageVC(" Edit ", FileNameVC(path), " Ok ", "", "", message::kCantSave);
  RestoreRect(t + 10, 25 + x, under);
}

// Asks about what an interrupted save left. The old text of a save into
// the file itself is put back there (every link of the file gets it); the
// new text of a save that was complete is opened like an emergency copy.
// True when that text was loaded in place of the document.
bool OfferInterruptedSave(const pc::InterruptedSave& save,
                          const std::string& path, Document& lines,
                          TextArray& sections, EditStart& start) {
  std::string text = save.oldText ? "Its old text is kept in:\n"
                                  : "The text it was saving is in:\n";
  text += pc::NameShown(save.file.path) + "\n";
  if (!save.file.time.empty()) text += save.file.time + ", ";
  text += std::to_string(save.size) + (save.size == 1 ? " byte" : " bytes");
  int answer = MessageVC(
      " Edit ", text, save.oldText ? " Put it back " : " Open the copy ",
      " Ignore it ", " Delete it ", message::kInterruptedSave);
  if (answer == 3) {
    pc::RemoveEmergencyCopy(save.file);
  } else if (answer == 1 && save.oldText) {
    if (!pc::PutBackOldText(save, path)) CannotSaveNotice(path);
  } else if (answer == 1 && LoadCopy(save.file, path, lines, sections)) {
    start.modified = true;
    start.removeAfterSave = save.file;
    return true;
  }
  return false;
}

}  // namespace

int LoadOrRecoverVC(const std::string& path, Document& lines,
                    TextArray& sections, EditStart& start,
                    bool newWhenMissing) {
  start = EditStart();
  // Both looked for before either is acted on: the old text put back makes
  // the document newer than its copies.
  pc::Leftovers found = pc::FindLeftovers(path);
  for (const pc::InterruptedSave& save : found.saves)
    if (OfferInterruptedSave(save, path, lines, sections, start)) return -1;
  const pc::EmergencyCopy& copy = found.copy;
  if (!copy.path.empty()) {
    std::string named = pc::NameShown(copy.path);
    if (!copy.time.empty()) named += ", " + copy.time;
    int answer = MessageVC(" Edit ", named, " Open the copy ", " Ignore it ",
                           " Delete it ", message::kNewerCopy);
    if (answer == 1 && LoadCopy(copy, path, lines, sections)) {
      start.modified = true;
      start.removeAfterSave = copy;
      return -1;
    }
    if (answer == 3) pc::RemoveEmergencyCopy(copy);
  }
  if (newWhenMissing && pc::WhatIsAt(path) == pc::AtPath::kNothing) {
    NewDocument(lines);
    start.newFile = true;
    return -1;
  }
  return LoadVC(path, lines, sections);
}

}  // namespace kv
