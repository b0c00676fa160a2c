#include "shell/shell.h"

namespace kv {

// Without the final line end, as VersionText; the caller adds it.
std::string UsageText() {
  return R"(Usage: kvedit [OPTION]... [[+LINE[:COLUMN]] FILE]...
Edit a configuration file of the KORVEL mailer on an 80-column text screen.

Each FILE is loaded and opened in the editor in turn: leaving one opens the
next, and the program ends after the last. +LINE opens the FILE after it at
that line (the last when it has fewer), +LINE:COLUMN also at that display
column, without the list of sections at start. A FILE that does not exist
opens as a new, empty document, and the first save creates it (the mode
the umask gives, LF line ends); one whose folder does not exist is refused.
Without FILE, a " Files " menu of the lines of kvedit.ctl is shown: the
one beside the executable, or when there is none,
$XDG_CONFIG_HOME/kvedit/kvedit.ctl (default ~/.config/kvedit/kvedit.ctl).
The first word of a line names the file it opens; " --check=COMMAND" at
the end of a line names its check, run only from a kvedit.ctl that no one
else can write.
A FILE whose name starts with "-" or "+" is given after "--", as in
kvedit -- -old.cfg

While a FILE is open, a lock .#NAME beside it tells other editors; a live
one of another process (or a swap file .NAME.swp of vim or nano) is asked
about before FILE opens: Edit anyway or Cancel.

Options:
  -h, --help  show this help and end
  --version   show the version and end
  --mono      monochrome colours (also when NO_COLOR is set)
  --keys      show the name of every key pressed (F10 twice ends)
  -e, --encoding=NAME
              read and write each FILE in NAME: cp866, utf-8, koi8-r, cp1251
              (also ibm866, 866, utf8, koi8r, windows-1251, 1251; any case)
  --check=COMMAND
              before each save replaces a FILE, run COMMAND (split at
              blanks, no shell) with a file of the new text as its last
              argument, in a session of its own, for at most 30 s; when it
              does not exit 0 its output is shown (Enter on "NAME:LINE:"
              or "line LINE" goes there) and the old file stays, unless
              you save anyway
  --          what follows are file names, even those starting with - or +
  +LINE, +LINE:COLUMN
              where the next FILE opens (LINE and COLUMN from 1)

Menu:   Up Down PgUp PgDn Home End move, F7 search, Enter open, F1 help,
        Esc/F10 end.
Editor: F1 help, F2 sections, F7 search, Ins comment mark, Ctrl+Y cut line,
        Shift+Ins/Ctrl+U insert it, Ctrl+Z undo, Ctrl+R redo,
        Esc/F10 leave (asks to save changes).

Encodings: a file that is well-formed UTF-8 with a byte past ASCII is
UTF-8; otherwise libuchardet tells code page 866, KOI8-R and CP1251 apart,
and one it cannot tell is code page 866. --encoding (or KVEDIT_ENCODING)
names it instead. The title bar shows the encoding at its right end when it
is not code page 866; characters code page 866 lacks show as a black
square, and a line holding one is kept as read (edits on it are refused).

Settings: KVEDIT_AUTHOR, KVEDIT_CONTACT, KVEDIT_MEMORY, KVEDIT_DEVHOST,
KVEDIT_ENCODING, NO_COLOR. Exit status: 0 for every run that started, 1
when kvedit could not start (not a terminal, one that cannot place its
cursor, smaller than 80x24, a setting out of range, an unknown encoding
or option, a +LINE that is no place or has no FILE after it, or a --check
without a command or a FILE).
See kvedit(1).)";
}

std::string VersionText() { return "kvedit " KVEDIT_VERSION; }

}  // namespace kv
