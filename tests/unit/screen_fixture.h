// A screen of 25 rows on the script console, with helpers to read cells back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/settings.h"
#include "platform/process/testhooks.h"
#include "screen/keys.h"
#include "shared.h"
#include "shell/state.h"

namespace screentest {

// Every cell a letter in attribute 16, different from its neighbours: a
// screen put back can be told from one painted again or cleared.
inline void FillPattern() {
  for (int r = 1; r <= kv::pc::VideoRows(); ++r)
    for (int c = 1; c <= 80; ++c)
      kv::pc::PutCell(r, c, static_cast<uint8_t>('a' + (r * 7 + c) % 26), 16);
}

// A widget's test: the shared values reset, a 25-row screen with the
// pattern, on a script console of type C.
template <class C>
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::pc::SetConsole(&console);
    kv::ResetSharedState();
    kv::pc::SetScreenSize(25);
    FillPattern();
  }
  void TearDown() override { kv::pc::SetConsole(nullptr); }

  C console;
};

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = kv::pc::CurrentSettings();
    kv::pc::SetConsole(&console);
    UseRows(25);
  }
  void TearDown() override {
    kv::pc::SetConsole(nullptr);
    kv::pc::UseSettings(settings);
    kv::pc::SetProgramPathOverride("");
    UseRows(25);
  }

  static void UseRows(int rows) {
    kv::pc::SetScreenSize(rows);
    kv::ScreenRows = rows;
    kv::ScreenColumns = 80;
    kv::ForgetResize();
  }

  static void Pattern() { FillPattern(); }

  static std::string Chars(int row, int col1, int col2) {
    std::string s;
    for (int c = col1; c <= col2; ++c) s += char(kv::pc::ReadChar(row, c));
    return s;
  }

  static std::vector<int> Attrs(int row, int col1, int col2) {
    std::vector<int> a;
    for (int c = col1; c <= col2; ++c) a.push_back(kv::pc::ReadAttr(row, c));
    return a;
  }

  kv::pc::ScriptConsole console{25, 80};
  kv::pc::Settings settings;
};

}  // namespace screentest
