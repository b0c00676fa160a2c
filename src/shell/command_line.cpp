// The files named on the command line, edited in turn: a file not made yet
// starts as a new document, one whose folder is missing is refused at once.
#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "platform/console/attributes.h"
#include "platform/console/console.h"
#include "platform/files/edit_lock.h"
#include "platform/files/file.h"
#include "platform/process/check_command.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "shell/recover.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace kv {

namespace {

void Put(int row, int col, const std::string& text, int attr) {
  Locate(row, col);
  PrintAttr(text, attr);
}

// The red notice of a file that cannot be made where it is named: "The
// folder of", the path, "does not exist", until Enter, Esc or F10;
// the screen under it comes back.
void NoFolderNotice(const std::string& path) {
  const KeepScreenSize open;  // what it saved stays where it was
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  // The path as given, which names the folder: its end when it is long.
  std::string name = pc::NameShown(path);
  if (name.size() > 20) name = "..." + name.substr(name.size() - 17);
  std::string under(2 + 2 * 31 * 9, ' ');  // the box and its shadow
  SaveRect(t + 10, 26 + x, t + 18, 56 + x, under);
  DrawBox(t + 10, 26 + x, t + 17, 54 + x, attr::kRedNotice, 10);
  DrawBox(t + 11, 29 + x, t + 16, 51 + x, attr::kRedNotice, 2);
  Put(t + 11, 38 + x, " Edit ", attr::kRedNotice);
  Put(t + 12, 34 + x, "The folder of", attr::kRedNotice);
  Put(t + 13, 40 + x - (static_cast<int>(name.size()) - 1) / 2, name,
      attr::kRedNotice);
  Put(t + 14, 33 + x, "does not exist", attr::kRedNotice);
  Put(t + 15, 39 + x, " Ok ", attr::kNotice);
  // Keys typed before it showed were meant for what came before.
  pc::CurrentConsole().Present();
  pc::CurrentConsole().DiscardTypeAhead();
  int code = 0, ch = 0;
  do {
    KeyVC(code, ch);
  } while (code != key::kF10 && code != key::kEnter && code != key::kEsc);
  RestoreRect(t + 10, 26 + x, under);
}

}  // namespace

void EditFromCommandLine(const FileToEdit& file, const std::string& check) {
  // Each file on the frame as at start: the last one's key bar is gone.
  FrameVC(" KORVEL Configurations Editor");
  if (pc::WhatIsAt(file.path) == pc::AtPath::kNoFolder) {
    NoFolderNotice(file.path);
    return;
  }
  pc::EditLock lock;  // left with the document, however the run ends
  if (!LockForEditing(file.path, lock)) return;
  EditStart start;
  start.lock = &lock;
  if (LoadOrRecoverVC(file.path, TextLines, SectionList, start, true) == -1) {
    start.line = file.line;
    start.column = file.column;
    start.check = pc::CommandWords(check);
    EditVC("Edit: " + file.path, TextLines, SectionList, start);
  }
  // Nothing of the document outlives its editing run.
  TextLines.Clear();
  SectionList.Dim(0);
}

}  // namespace kv
