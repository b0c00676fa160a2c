/*
 * Holds the one pointer through which the program reaches its console, forwards beeps and file
 * name conversion to it, and reads the video array back as text.
 */
#include "platform/console/console.h"

#include "platform/console/keycodes.h"
#include "platform/console/video.h"

namespace kv::pc {

namespace {

// Until a console is chosen (tests that only touch the array): a quiet one of
// 25 rows with no keys.
class NullConsole : public Console {
 public:
  int Rows() override { return 25; }
  int Columns() override { return 80; }
  void DiscardTypeAhead() override {}
  RawKey WaitKey() override { return RawKey{ascii::kEsc, scan::kEsc, false}; }
  void Beep() override {}
  void Present() override {}
  void Finish(bool) override {}
};

// Returned by reference so that SetConsole can assign through it; the console is borrowed, and
// nothing here deletes it.
Console*& Current() {
  static NullConsole fallback;
  static Console* current = &fallback;
  return current;
}

}  // namespace

Console& CurrentConsole() { return *Current(); }
void SetConsole(Console* console) { Current() = console; }
void Beep() { CurrentConsole().Beep(); }

std::string NameShown(const std::string& bytes) {
  return CurrentConsole().NameText(bytes);
}

std::vector<std::u32string> ScreenText() {
  std::vector<std::u32string> rows;
  for (int r = 1; r <= VideoRows(); ++r) {
    std::u32string line;
    for (int c = 1; c <= VideoColumns(); ++c) line += CellCharacter(r, c);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    line.erase(line.find_last_not_of(U' ') + 1);
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace kv::pc
