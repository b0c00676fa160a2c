// What the loader's and saver's tests share: a directory of their own, the
// script console on a screen with a pattern (so that a put-back screen can
// be told from a cleared one), and running as the unprivileged user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console/keynames.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "shared.h"
#include "temp_folder.h"

namespace doctest {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

using kvtest::Get;
using kvtest::Put;

// The error number op raises, or 0.
inline int ErrorOf(const std::function<void()>& op) {
  try {
    op();
    return 0;
  } catch (const kv::VcError& e) {
    return e.number;
  }
}

inline void GiveToNobody(const std::string& path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
}

// Runs op in a child process as user nobody (root ignores permission bits);
// its value, or -1 when the child did not get there.
inline int AsNobody(const std::function<int()>& op) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
                           setuid(kNobody) != 0))
      _exit(255);
    int r = 254;
    try {
      r = op();
    } catch (const kv::ScriptEnd&) {
      r = 253;
    }
    _exit(r & 0xff);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) < 250 ? WEXITSTATUS(status)
                                                        : -1;
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.Made());
    kv::pc::SetConsole(&console_);
    UseRows(25);
    kv::SetPoolSize(4194304);
  }
  void TearDown() override {
    kv::pc::AbandonChannel();
    kv::pc::SetConsole(nullptr);
    kv::ScreenRows = 25;
  }

  std::string Path(const std::string& name) const { return tmp_.Path(name); }

  // A screen of rows rows filled with a pattern of characters and colours.
  void UseRows(int rows) {
    console_.SetSize(rows, 80);
    kv::pc::SetScreenSize(rows);
    kv::ScreenRows = rows;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= 80; ++c)
        kv::pc::PutCell(r, c, static_cast<uint8_t>('!' + (r * 7 + c) % 90),
                        static_cast<uint8_t>(1 + (r + c) % 127));
  }
  std::vector<uint8_t> Screen() const { return kv::pc::VideoMemory(); }
  // Empty when the screen is as before, else the first cell that differs.
  std::string ChangeSince(const std::vector<uint8_t>& before) const {
    const auto& now = kv::pc::VideoMemory();
    if (now.size() != before.size()) return "screen size changed";
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i] != before[i])
        return "row " + std::to_string(i / 160 + 1) + " column " +
               std::to_string(i % 160 / 2 + 1) +
               (i % 2 ? " attribute" : " character");
    return "";
  }
  std::string Row(int r) const {
    std::string s;
    for (int c = 1; c <= 80; ++c)
      s += static_cast<char>(kv::pc::ReadChar(r, c));
    return s;
  }
  bool ScreenHas(const std::string& text) const {
    for (int r = 1; r <= kv::pc::VideoRows(); ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }
  void PressEnter() { console_.Press(*kv::pc::KeyOfName("Enter")); }

  kvtest::TempFolder tmp_{0777};  // open to nobody
  std::string dir_ = tmp_.Dir();
  kv::pc::ScriptConsole console_;
};

}  // namespace doctest
