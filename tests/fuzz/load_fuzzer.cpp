// Fuzzes LoadVC with any bytes as the document, and checks what it gives
// against a plain model of the loader's byte rules; a document that loads is
// saved (the same bytes again) and loaded again (the same document). The same
// bytes are then loaded in each other encoding and as recognised: the same
// lines (UTF-8: as many, and after a byte-order mark those of the bytes
// after it), and a save without edits gives the same bytes. The files live
// in memory, so an input costs no system call.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "load_model.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/keynames.h"
#include "platform/script_console.h"
#include "platform/testhooks.h"
#include "platform/video.h"
#include "shared.h"

namespace {

std::map<std::string, std::string> files;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "load_fuzzer: %s\n", what);
  std::abort();
}

// LoadVC on a fresh console that answers a notice with Enter; the console
// stays for the save.
int Load(const std::string& path, kv::TextArray& lines,
         kv::TextArray& sections) {
  static kv::pc::ScriptConsole* console = nullptr;
  delete console;
  console = new kv::pc::ScriptConsole(25, 80);
  kv::pc::SetConsole(console);
  console->Press(*kv::pc::KeyOfName("Enter"));
  lines.Dim(1);
  sections.Dim(0);
  int r = kv::LoadVC(path, lines, sections);
  Check(!kv::pc::ChannelOpen(), "channel left open");
  return r;
}

// The bytes read in encoding e (recognised when empty).
void CheckEncoding(const std::string& bytes,
                   const std::vector<std::string>& model,
                   std::optional<kv::pc::Encoding> readAs) {
  kv::TextArray lines(80, std::string(80, ' '));
  kv::TextArray sections(45, "");
  lines.SetReadAs(readAs);
  int r = Load("in.cfg", lines, sections);
  const kv::pc::Encoding e =
      readAs ? *readAs : kv::pc::RecognizeEncoding(bytes);
  Check(lines.Encoding() == e || r == 0, "the encoding is not the one read");
  bool tooLarge =
      kv::pc::CharacterCount(e, bytes) > 131072 || model.size() > 32767 ||
      bytes.size() > size_t(131072) * kv::pc::WidestForm(readAs.value_or(
                                          kv::pc::Encoding::kUtf8));
  Check((r == 0) == tooLarge, "in an encoding: refused, or not");
  if (r == 0) return;
  const size_t n = static_cast<size_t>(lines.UBound());
  Check(n == std::max<size_t>(model.size(), 1), "in an encoding: line count");
  if (e != kv::pc::Encoding::kUtf8 && !model.empty()) {
    // One byte a character: the model's lines, each byte's character.
    std::vector<std::string> mapped;
    for (const std::string& line : model) {
      std::string text;
      kv::pc::DecodeInto(e, line, text);
      mapped.push_back(text);
    }
    Check(kvfuzz::SameLines(lines, mapped), "in an encoding: lines differ");
  }
  for (size_t i = 1; i <= n; ++i)
    Check(lines[static_cast<int>(i)].size() == 80, "a line not 80 columns");
  const std::string after = kv::pc::LeadingMarkSize(e, bytes)
                                ? bytes.substr(kv::pc::kUtf8Mark.size())
                                : "";
  // The mark is no text: the lines are those of the bytes after it (read
  // alone, a second mark would be theirs).
  if (!after.empty() && !after.starts_with(kv::pc::kUtf8Mark)) {
    files["rest.cfg"] = after;
    kv::TextArray rest(80, std::string(80, ' '));
    kv::TextArray restSections(45, "");
    rest.SetReadAs(e);
    Check(Load("rest.cfg", rest, restSections) == -1, "after a mark: refused");
    Check(kvfuzz::SameLines(lines, rest), "after a mark: lines differ");
  }
  files.erase("out.cfg");
  Check(kv::SaveVC("out.cfg", lines) == -1, "in an encoding: save failed");
  Check(files["out.cfg"] == bytes,
        "in an encoding: a save without edits changed the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::pc::UseMemoryFiles(&files);
  kv::pc::SetScreenSize(25);
  kv::ScreenRows = 25;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  files["in.cfg"] = bytes;
  kv::TextArray lines(80, std::string(80, ' '));
  kv::TextArray sections(45, "");
  int r = Load("in.cfg", lines, sections);
  Check(r == -1 || r == 0, "result neither -1 nor 0");

  std::vector<std::string> model = kvfuzz::ModelLines(bytes);
  for (auto e : {std::optional<kv::pc::Encoding>(),
                 std::optional(kv::pc::Encoding::kUtf8),
                 std::optional(kv::pc::Encoding::kKoi8r),
                 std::optional(kv::pc::Encoding::kCp1251)})
    CheckEncoding(bytes, model, e);
  bool tooLarge = size > 131072 || model.size() > 32767;
  Check((r == 0) == tooLarge, "refused a document it should load, or not");
  if (r == 0) return 0;

  int n = lines.UBound();
  if (model.empty())
    Check(n == 1 && lines[1] == std::string(80, ' '), "an empty file read");
  else
    Check(kvfuzz::SameLines(lines, model), "lines differ from the model");
  int previous = 3;
  for (int k = 1; k <= sections.UBound(); ++k) {
    const std::string& e = sections[k];
    Check(e.size() == 45, "section entry not 45 characters");
    int line = std::atoi(e.substr(40).c_str());
    Check(line > previous && line <= n, "section line out of order");
    previous = line;
    size_t p = lines[line].find("=== ");
    Check(p != std::string::npos &&
              lines[line].find(" ===", p + 5) != std::string::npos,
          "section on a line without a header");
  }

  // Saved without an edit, the file is the same, byte for byte; loaded
  // again, the document is the same.
  files.erase("out.cfg");
  Check(kv::SaveVC("out.cfg", lines) == -1, "save failed");
  auto saved = files.find("out.cfg");
  Check(saved != files.end(), "no saved file");
  Check(saved->second == bytes, "a save without edits changed the bytes");
  if (kvfuzz::EndsInLf(lines) || saved->second.size() > 131072) return 0;
  kv::TextArray again(80, std::string(80, ' '));
  kv::TextArray againSections(45, "");
  Check(Load("out.cfg", again, againSections) == -1, "saved document refused");
  if (model.empty()) return 0;
  Check(kvfuzz::SameLines(again, lines), "lines changed by a save");
  Check(againSections.UBound() == sections.UBound(),
        "sections changed by a save");
  return 0;
}
