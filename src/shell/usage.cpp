#include "shell/shell.h"

namespace kv {

// Without the final line end, as VersionText; the caller adds it.
std::string UsageText() {
  return R"(Usage: kvedit [OPTION]... [FILE]
Edit a configuration file of the KORVEL mailer on an 80-column text screen.

With FILE, that file is loaded and opened in the editor; the program ends
when the editor is left. Without FILE, a " Files " menu of the lines of
kvedit.ctl is shown: the one beside the executable, or when there is none,
$XDG_CONFIG_HOME/kvedit/kvedit.ctl (default ~/.config/kvedit/kvedit.ctl).
The first word of a line names the file it opens. A FILE whose name starts
with "-" is given after "--": kvedit -- -old.cfg

Options:
  -h, --help  show this help and end
  --version   show the version and end
  --mono      monochrome colours (also when NO_COLOR is set)
  --keys      show the name of every key pressed (F10 twice ends)
  --          what follows is the file name, even when it starts with -

Menu:   Up Down PgUp PgDn Home End move, F7 search, Enter open, F1 help,
        Esc/F10 end.
Editor: F1 help, F2 sections, F7 search, Ins comment mark, Ctrl+Y cut line,
        Shift+Ins/Ctrl+U insert it, Ctrl+Z undo, Ctrl+R redo,
        Esc/F10 leave (asks to save changes).

Settings: KVEDIT_AUTHOR, KVEDIT_CONTACT, KVEDIT_MEMORY, KVEDIT_DEVHOST,
NO_COLOR. Exit status: 0 for every run that started, 1 when kvedit could
not start (not a terminal, one that cannot place its cursor, smaller than
80x25, or a setting out of range). See kvedit(1).)";
}

std::string VersionText() { return "kvedit 1.12"; }

}  // namespace kv
