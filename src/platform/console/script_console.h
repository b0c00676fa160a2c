// The headless console of the tests: keys from a queue, the screen is the
// video array itself, beeps are counted, the terminal size is set by the test.
#pragma once

#include <deque>

#include "platform/console/console.h"

namespace kv::pc {

class ScriptConsole : public Console {
 public:
  explicit ScriptConsole(int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns) {}

  // A key pressed after the next question showed (the ordinary case), or
  // one typed before it, which the question's discard drops. Outside
  // questions both are read alike.
  void Press(const RawKey& key) { queue_.push_back({key, false}); }
  void TypeAhead(const RawKey& key) { queue_.push_back({key, true}); }
  // The terminal becomes rows x columns when the keys before have been
  // read: the resize is reported there, as a terminal's console does.
  void Resize(int rows, int columns) {
    RawKey report;
    report.resize = true;
    queue_.push_back({report, false, rows, columns});
  }
  size_t Pending() const { return queue_.size(); }

  int beeps = 0;  // beeps so far
  int waits = 0;  // key waits so far
  bool finished = false;
  bool printedScreen = false;

  int Rows() override { return rows_; }
  int Columns() override { return columns_; }
  void SetSize(int rows, int columns) { rows_ = rows, columns_ = columns; }
  void DiscardTypeAhead() override;
  // Raises ScriptEnd when the script has run out.
  RawKey WaitKey() override;
  void Beep() override { ++beeps; }
  void Present() override {}
  void Finish(bool printScreen) override {
    finished = true;
    printedScreen = printScreen;
  }

 private:
  struct Queued {
    RawKey key;
    bool typedAhead;
    int rows = 0, columns = 0;  // the size a resize brings
  };
  int rows_;
  int columns_;
  std::deque<Queued> queue_;
};

}  // namespace kv::pc
