#include "shell/state.h"

#include "editor/editor.h"
#include "platform/settings.h"
#include "screen/ending.h"
#include "screen/keys.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

std::string HomeDir;
Document TextLines;
Document ControlLines;
// The section index is part of the document as read, which the pool does
// not bound: no slot is charged.
TextArray SectionList(0, "");
TextArray FileList(80, "");
int MenuChoice = 0;

void ResetSharedState() {
  ScreenRows = 25;
  ScreenColumns = 80;
  ForgetResize();
  TitleLine = "KORVEL Configurations Editor, version 1.12";
  AuthorLine = pc::CurrentSettings().author;
  ContactLine = pc::CurrentSettings().contact;
  HomeDir.clear();
  TextLines.Clear();
  ControlLines.Clear();
  SectionList.Dim(0);
  FileList.Dim(0);
  CursorColumn = 0;
  SearchText.clear();
  ReplaceText.clear();
  LineBuffer.clear();
  LineBufferEncoding = pc::Encoding::kCp866;
  MenuChoice = 0;
  // Documents in the encoding the settings name, else the one each file is
  // recognised in; the control file always as code page 866, so that the
  // paths it names stay the bytes they are.
  TextLines.SetReadAs(pc::CurrentSettings().encoding);
  ControlLines.SetReadAs(pc::Encoding::kCp866);
}

}  // namespace kv
