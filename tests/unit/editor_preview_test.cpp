// " Changes " in the editor's questions: the window compares what the save
// would write with the file as it is on disk now, whatever the run read,
// and Esc goes back to the question it came from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "platform/emergency.h"
#include "platform/terminal_cells.h"
#include "temp_folder.h"

namespace {

using edtest::EditorRun;
using kvtest::Get;
using kvtest::Put;

// What came up on the screen, in turn: the window (its summary's rows
// joined, then list rows 6-10) or a question (its first row of text).
struct Seen {
  std::vector<std::string> windows;
  std::vector<std::string> questions;
  std::string last;
};

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

void Watch(EditorRun& run, Seen& seen) {
  run.console.onWait = [&seen] {
    std::string now;
    if (EditorRun::ScreenText(2, 30, 9) == " Changes:") {
      now = Trimmed(EditorRun::ScreenText(3, 2, 78)) + " " +
            Trimmed(EditorRun::ScreenText(4, 2, 78)) + "|";
      for (int row = 6; row <= 10; ++row)
        now += EditorRun::ScreenText(row, 2, 78) + "|";
      if (now != seen.last) seen.windows.push_back(now);
    } else {
      now = Trimmed(EditorRun::ScreenText(8, 21, 40));
      if (now.find("You've") != 0 && now.find("The file has") != 0) now = "";
      if (!now.empty() && now != seen.last) seen.questions.push_back(now);
    }
    seen.last = now;
  };
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class EditorPreview : public ::testing::Test {
 protected:
  kvtest::TempFolder tmp;
  std::string path = tmp.Path("mail.cfg");
};

TEST_F(EditorPreview, AgainstTheFileOnDiskAsItIsNow) {
  Put(path, "abc\r\nkept\r\n");
  EditorRun run;
  ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
  // Another program rewrites the second line after the file was read.
  Put(path, "abc\r\nby another\r\n");
  Seen seen;
  Watch(run, seen);
  // Leaving: the question, " Changes " (Down), back with Esc, then Don't
  // save.
  EXPECT_TRUE(run.Run("\"x\"<Esc><Down><Enter><Esc><Right><Enter>", path));
  ASSERT_EQ(seen.windows.size(), 1u);
  const std::string& w = seen.windows[0];
  EXPECT_TRUE(Has(w,
                  "the file changed on disk since it was read, compared "
                  "as it is now; 2 lines changed; ASCII and CR LF kept;"))
      << w;
  // The other program's line is the old one, the run's the new one.
  EXPECT_TRUE(Has(w, "|   1     - abc   ")) << w;
  EXPECT_TRUE(Has(w, "|   2     - by another   ")) << w;
  EXPECT_TRUE(Has(w, "|       1 + xabc   ")) << w;
  EXPECT_TRUE(Has(w, "|       2 + kept   ")) << w;
  // The question before and after the window.
  EXPECT_EQ(seen.questions, std::vector<std::string>(
                                {"You've made changes since the last save.",
                                 "You've made "
                                 "changes since the last save."}))
      << seen.questions.size();
  EXPECT_EQ(Get(path), "abc\r\nby another\r\n");
}

TEST_F(EditorPreview, OldAndNewLinesStayApartInMonochrome) {
  // The terminal's monochrome mapping has reverse video, bold and dim:
  // a kept line, an old one, a new one and a heading each look their own.
  Put(path, "; 1\r\n; 2\r\n; 3\r\n=== S ===\r\nold\r\nkept\r\n");
  EditorRun run;
  ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
  std::vector<int> attrs;  // by the sign column: ' ', '-', '+', heading
  run.console.onWait = [&] {
    if (EditorRun::ScreenText(2, 30, 9) != " Changes:" || !attrs.empty())
      return;
    for (const char* sign : {" ", "-", "+"})
      for (int row = 6; row < 20; ++row)
        if (EditorRun::ScreenText(row, 11, 1) == sign &&
            EditorRun::ScreenText(row, 13, 1) != " ") {
          attrs.push_back(kv::pc::ReadAttr(row, 13));
          break;
        }
    for (int row = 4; row < 20; ++row)
      if (EditorRun::ScreenText(row, 3, 17) == "Section S, line 4") {
        attrs.push_back(kv::pc::ReadAttr(row, 3));
        break;
      }
  };
  EXPECT_TRUE(
      run.Run("<Down*4>\"new\"<Esc><Down><Enter><Esc><Right>"
              "<Enter>",
              path));
  ASSERT_EQ(attrs.size(), 4u);
  for (size_t i = 0; i < attrs.size(); ++i)
    for (size_t j = i + 1; j < attrs.size(); ++j) {
      const auto a = kv::pc::LookOf(attrs[i], kv::pc::ColourDepth::kMono);
      const auto b = kv::pc::LookOf(attrs[j], kv::pc::ColourDepth::kMono);
      EXPECT_NE(std::tie(a.reverse, a.bold, a.dim),
                std::tie(b.reverse, b.bold, b.dim))
          << i << " " << j << ": " << attrs[i] << " " << attrs[j];
    }
}

TEST_F(EditorPreview, FromTheChangedOnDiskQuestion) {
  Put(path, "abc\r\n");
  EditorRun run;
  ASSERT_EQ(kv::LoadVC(path, kv::TextLines, kv::SectionList), -1);
  Put(path, "abc\r\nadded by another\r\n");
  Seen seen;
  Watch(run, seen);
  // Ctrl+S: the question; " Changes " under its buttons; Esc back; then
  // Save anyway.
  EXPECT_FALSE(run.Run("\"x\"<Ctrl-S><Down><Enter><Esc><Left><Enter>", path));
  ASSERT_EQ(seen.windows.size(), 1u);
  EXPECT_TRUE(Has(seen.windows[0], "1 line changed, 1 removed;"))
      << seen.windows[0];
  EXPECT_TRUE(Has(seen.windows[0], "   2     - added by another"))
      << seen.windows[0];
  EXPECT_EQ(seen.questions,
            std::vector<std::string>(2,
                                     "The file has changed since it was "
                                     "read."));
  EXPECT_EQ(Get(path), "xabc\r\n");
}

TEST_F(EditorPreview, ADocumentRecoveredFromAnEmergencyCopy) {
  Put(path, "file 1\r\nfile 2\r\n");
  struct timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
  utimensat(AT_FDCWD, path.c_str(), old, 0);
  Put(path + ".save", "file 1\r\ncopy 2\r\n");
  kv::EditStart start;
  start.modified = true;
  start.removeAfterSave = kv::pc::FindEmergencyCopy(path);
  ASSERT_EQ(start.removeAfterSave.path, path + ".save");

  EditorRun run;
  ASSERT_EQ(kv::LoadVC(path + ".save", kv::TextLines, kv::SectionList), -1);
  Seen seen;
  Watch(run, seen);
  for (const auto& k : edtest::Keys("<Esc><Down><Enter><Esc><Esc>"))
    run.console.Press(k);
  EXPECT_THROW(
      kv::EditVC("Edit: " + path, kv::TextLines, kv::SectionList, start),
      kv::ScriptEnd);
  ASSERT_EQ(seen.windows.size(), 1u);
  const std::string& w = seen.windows[0];
  EXPECT_TRUE(Has(w,
                  "1 line changed; ASCII and CR LF kept; the emergency "
                  "copy mail.cfg.save is removed; nothing else changes"))
      << w;
  EXPECT_TRUE(Has(w, "   2     - file 2")) << w;
  EXPECT_TRUE(Has(w, "       2 + copy 2")) << w;
}

}  // namespace
