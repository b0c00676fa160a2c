#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "platform/console/console.h"
#include "platform/files/edit_lock.h"
#include "platform/process/check_command.h"
#include "platform/process/pool.h"
#include "platform/text/text.h"
#include "screen/fields.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "shell/control_file.h"
#include "shell/recover.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

// The control file as loaded, and the check each of its entries names.
std::string controlFile;
std::vector<std::string> entryChecks;

// The notice that a control file others may write names no command to
// run, the screen under it put back.
void CheckRefusedNotice() {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  std::string under(kLineNoticeRectBytes, ' ');
  SaveRect(t + 10, 22 + x, t + 18, 60 + x, under);
  pc::Beep();
  MessageVC(" Edit ", "", " Ok ", "", "", message::kCheckRefused);
  RestoreRect(t + 10, 22 + x, under);
}

// Opens the file (or its newer emergency copy) in the editor when it loads;
// the loader has shown why not. A check its entry names runs before each
// save, unless others may have written it there.
void LoadAndEdit(const std::string& path, const std::string& check) {
  pc::EditLock lock;  // left with the document, however the run ends
  if (!LockForEditing(path, lock)) return;
  std::vector<std::string> words;
  if (!check.empty()) {
    if (pc::OthersMayWrite(controlFile))
      CheckRefusedNotice();
    else
      words = pc::CommandWords(check);
  }
  EditStart start;
  start.lock = &lock;
  if (LoadOrRecoverVC(path, TextLines, SectionList, start) == -1) {
    start.check = std::move(words);
    EditVC("Edit: " + path, TextLines, SectionList, start);
  }
}

// The control file's lines as menu entries, without trailing blanks; its
// sections mean nothing here.
void BuildFileList() {
  // An empty control file still shows one (empty) entry.
  const int n = std::max(ControlLines.UBound(), 1);
  FileList.Dim(n);
  entryChecks.assign(static_cast<size_t>(n) + 1, std::string());
  SectionList.Dim(0);
  for (int i = 1; i <= ControlLines.UBound(); ++i) {
    const std::string line(ControlLines.Content(i));
    entryChecks[static_cast<size_t>(i)] = EntryCheck(line);
    // The entry as the screen shows it: tabs to their stops, 80 columns.
    std::string entry =
        pc::PictureOf(pc::CharsOf866(EntryWithoutCheck(line)), 80);
    entry.erase(entry.find_last_not_of(' ') + 1);
    FileList[i] = entry;
  }
}

// One pass of the menu; the key that closed the list (ResizeCode: the
// screen took a new size, and the next pass lays it out).
int MenuPass() {
  FrameVC(" KORVEL Configurations Editor");
  // The figure keeps its distance from the title bar's right end.
  Locate(1, ScreenColumns - 18);
  PrintAttr(FreeMemoryText(FreeMemory()) + " Free", attr::kPanel);
  int rows = 10;
  int key = 0;
  ListVC(" Files ", FileList, (ScreenRows - 25) / 2 + 5, 12, rows, MenuChoice,
         key);
  std::string path = EntryPath(FileList[MenuChoice]);
  if (key == key::kEnter) {
    LoadAndEdit(path, entryChecks.at(static_cast<size_t>(MenuChoice)));
    // Nothing of the document outlives its editing run.
    TextLines.Clear();
    SectionList.Dim(0);
  }
  return key;
}

}  // namespace

int RunFileMenu() {
  controlFile = ControlFilePath();
  if (LoadVC(controlFile, ControlLines, SectionList) == 0) return 0;
  BuildFileList();
  int key;
  do {
    key = MenuPass();
  } while (key != key::kF10 && key != key::kEsc);
  return -1;
}

}  // namespace kv
