// The layers of src/ only look down: a file includes headers of its own
// layer and of the layers below it (src/README.md gives the order), and
// the screen and the widgets know no documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers from the bottom up; shared.h and shared.cpp at the top of src/
// sit with the screen, main.cpp above everything.
constexpr int kDocument = 1, kScreen = 2, kWidgets = 3;
std::optional<int> LayerOf(const std::string& path) {
  static const char* const kOrder[] = {"platform", "document", "screen",
                                       "widgets",  "editor",   "shell"};
  const size_t slash = path.find('/');
  if (slash == std::string::npos) {
    if (path == "shared.h" || path == "shared.cpp") return kScreen;
    if (path == "main.cpp") return 6;
    return std::nullopt;
  }
  const std::string folder = path.substr(0, slash);
  for (int i = 0; i < 6; ++i)
    if (folder == kOrder[i]) return i;
  return std::nullopt;
}

// What is wrong with file (a path under src/) including header (as written
// in the include), or empty. A header without a folder is the file's
// neighbour when one exists there, else one at the top of src/.
std::string Fault(const std::string& file, const std::string& header,
                  bool neighbourExists) {
  std::string target = header;
  const size_t slash = file.rfind('/');
  if (header.find('/') == std::string::npos && neighbourExists &&
      slash != std::string::npos)
    target = file.substr(0, slash + 1) + header;
  const auto from = LayerOf(file), to = LayerOf(target);
  if (!from) return file + ": in no layer";
  if (!to) return file + " includes " + header + ", which is in no layer";
  if (*to > *from)
    return file + " includes " + header + " of a layer above its own";
  // The model and what draws stand side by side: the editor joins them.
  if (*to == kDocument && (*from == kScreen || *from == kWidgets))
    return file + " includes " + header + ": the screen knows no documents";
  return "";
}

// The header an `#include "..."` line names, or empty for any other line.
std::string QuotedInclude(const std::string& line) {
  static const char* const kBlanks = " \t\r\v\f";
  size_t i = line.find_first_not_of(kBlanks);
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(kBlanks, i + 1);
  static const std::string kInclude = "include";
  if (i == std::string::npos || line.compare(i, kInclude.size(), kInclude))
    return "";
  i = line.find_first_not_of(kBlanks, i + kInclude.size());
  if (i == std::string::npos || line[i] != '"') return "";
  const size_t end = line.find('"', i + 1);
  if (end == std::string::npos || end == i + 1) return "";
  return line.substr(i + 1, end - i - 1);
}

TEST(Layers, IncludeLinesAreRead) {
  const struct {
    const char* line;
    const char* header;
  } cases[] = {
      {"#include \"shell/state.h\"", "shell/state.h"},
      {"  #  include\t\"a.h\"  // why", "a.h"},
      {"#include\"a.h\"", "a.h"},
      {"#include <vector>", ""},
      {"// #include \"a.h\"", ""},
      {"#included \"a.h\"", ""},
      {"#include \"\"", ""},
      {"#include \"a.h", ""},
      {"#", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuotedInclude(c.line), c.header) << c.line;
}

TEST(Layers, TheRuleTellsUpFromDown) {
  const struct {
    const char* file;
    const char* header;
    bool neighbour;
    bool fault;
  } cases[] = {
      {"document/load.cpp", "shell/fields.h", false, true},
      {"editor/leave.cpp", "shell/ending.h", false, true},
      {"widgets/list.cpp", "document/document.h", false, true},
      {"screen/frame.cpp", "shell/state.h", false, true},
      {"platform/console/video.cpp", "screen/video_lib.h", false, true},
      {"shell/menu.cpp", "main.cpp", false, true},
      {"screen/frame.cpp", "tests/x.h", false, true},
      {"screen/frame.cpp", "shared.h", false, false},
      {"platform/files/file.cpp", "file_internal.h", true, false},
      {"platform/files/file.cpp", "shared.h", false, true},
      {"document/load.cpp", "widgets/widgets.h", false, true},
      {"document/load.cpp", "screen/video_lib.h", false, true},
      {"screen/frame.cpp", "document/document.h", false, true},
      {"shared.h", "document/document.h", false, true},
      {"document/load.cpp", "platform/files/file.h", false, false},
      {"editor/load.cpp", "document/document.h", false, false},
      {"editor/window.cpp", "screen/fields.h", false, false},
      {"shell/menu.cpp", "editor/editor.h", false, false},
      {"main.cpp", "shell/shell.h", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!Fault(c.file, c.header, c.neighbour).empty(), c.fault)
        << c.file << " -> " << c.header;
}

TEST(Layers, NoFileOfSrcIncludesAHigherLayer) {
  const fs::path src = fs::path(KVEDIT_SOURCE_DIR) / "src";
  std::vector<std::string> faults;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
    ++files;
    const std::string file = entry.path().lexically_relative(src).string();
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::string header = QuotedInclude(line);
      if (header.empty()) continue;
      const bool neighbour = fs::exists(entry.path().parent_path() / header);
      std::string fault = Fault(file, header, neighbour);
      if (!fault.empty()) faults.push_back(fault);
    }
  }
  EXPECT_GT(files, 50);
  EXPECT_EQ(faults, std::vector<std::string>());
}

}  // namespace
