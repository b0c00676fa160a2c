/*
 * Holds the two texts the program prints about itself, each built from literals alone, so neither
 * call depends on settings, the screen or any earlier start-up step.
 */
#include "shell/shell.h"

namespace kv {

// Without the final line end, as VersionText; the caller adds it.
std::string UsageText() {
  // A raw string: line breaks, quotes and backslashes are printed exactly as they stand here, and
  // nothing in this function wraps the lines, so new text has to be broken by hand. The first line
  // starts right after the opening parenthesis, since a break there would print an empty line on
  // top. A closing parenthesis directly followed by a double quote would end the literal early.
  // Nothing ties the wording to the code either: a change to the options, the search for
  // kvedit.ctl, the check mark in its lines or the two F10 presses that end the key screen has to
  // be repeated here.
  return R"(Usage: kvedit [OPTION]... [[+LINE[:COLUMN]] FILE]...
Edit configuration files of the KORVEL mailer in a terminal of 80x24 or more.

Each FILE is opened in the editor in turn: leaving one opens the next, and
the program ends after the last. +LINE opens the FILE after it at that line
(the last when it has fewer), +LINE:COLUMN also at that display column. A
FILE that does not exist is created by its first save; one whose folder does
not exist is refused. Without FILE, a " Files " menu of the lines of
kvedit.ctl is shown: the one beside the executable, or when there is none,
$XDG_CONFIG_HOME/kvedit/kvedit.ctl (default ~/.config/kvedit/kvedit.ctl);
the first word of a line names the file it opens, " --check=COMMAND" at its
end its check. A lock .#FILE tells other editors that FILE is open. A FILE
whose name starts with "-" or "+" is given after "--": kvedit -- -old.cfg

Options:
  -h, --help  show this help and end (--version: the version and end)
  --mono      monochrome colours (also when NO_COLOR is set)
  --keys      show the name of every key pressed (F10 twice ends)
  -e, --encoding=NAME
              read and write each FILE in NAME: cp866, utf-8, koi8-r, cp1251
              (also ibm866, 866, utf8, koi8r, windows-1251, 1251; any case)
  --check=COMMAND  run COMMAND on the new text before each save replaces
              FILE; one that does not exit 0 keeps the old file (kvedit(1))
  --          what follows are file names, even those starting with - or +

Editor keys (F1 shows every key, F9 every command):
  Ctrl+S save, Esc/F10/Ctrl+X leave (asks to save changes), Ctrl+Z undo,
  Ctrl+R redo, Alt+Backspace the line as it was, Ctrl+Y cut the line,
  Shift+Ins/Ctrl+U insert it, Ins ';' mark on/off, Ctrl+V then a key: its
  control character; F3 or Shift+Up/Down mark lines, F5 copy them here,
  F6 move them here, F8 delete them, Esc drop the mark; F2 sections,
  Ctrl+PgUp/PgDn previous/next section, Alt+L go to line[:column],
  F7/Ctrl+F search, Shift+F7 search again, F4 replace, Alt+E encoding,
  Ctrl+L repaint. Menu and lists: arrows, PgUp, PgDn, Home, End move,
  F7 search, Enter choose, Esc/F10 close, F1 help.

A file is UTF-8 when well-formed with a byte past ASCII (or a byte-order
mark), else libuchardet tells CP866, KOI8-R and CP1251 apart (CP866 when it
cannot). A save writes lines you did not edit back byte for byte, " Changes "
(Down) in its question lists what it would change; a failure keeps the file.

Settings: KVEDIT_MEMORY (bytes for editing), KVEDIT_ENCODING, KVEDIT_AUTHOR,
KVEDIT_CONTACT, KVEDIT_DEVHOST, NO_COLOR, ESCDELAY. Exit status: 0 for every
run that started (1 when unsaved changes could be kept nowhere), 1 when
kvedit could not start (not a terminal or one smaller than 80x24, a setting
out of range, a refused argument). See kvedit(1).)";
}

// The macro is joined to the text by the compiler, so it must be defined as a quoted string: "2.0"
// would give "kvedit 2.0", while a bare 2.0 would not compile. The blank before the macro's name
// is needed too, as without it the name would be read as a literal suffix.
std::string VersionText() { return "kvedit " KVEDIT_VERSION; }

}  // namespace kv
