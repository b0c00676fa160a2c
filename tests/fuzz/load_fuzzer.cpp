// Fuzzes LoadVC with any bytes as the document, and checks what it gives
// against a plain model of the loader's byte rules; a document that loads is
// saved and loaded again and must come back the same.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/keynames.h"
#include "platform/script_console.h"
#include "platform/video.h"
#include "shared.h"

namespace {

std::string dir;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "load_fuzzer: %s\n", what);
  std::abort();
}

// The lines of bytes as the loader must read them, worked out on the bytes
// with the NULs taken out and everything from the first Ctrl+Z cut off.
std::vector<std::string> ModelLines(const std::string& bytes) {
  std::string s;
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\0') s += c;
  }
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    // A CR ends the line unless the byte before it was a LF kept in it.
    if (s[i] == '\r' && (cur.empty() || cur.back() != '\n')) {
      lines.push_back(cur);
      cur.clear();
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      cur += s[i];
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  for (auto& l : lines) {
    std::string e;
    for (char c : l.substr(0, 80)) {
      if (c == '\t')
        e.append(8, ' ');
      else
        e += c;
    }
    e.resize(std::min<size_t>(e.size(), 80));
    e.resize(80, ' ');
    l = e;
  }
  return lines;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "cannot write the input file");
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// LoadVC on a fresh console that answers a notice with Enter.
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvfuzz.XXXXXX";
  Check(mkdtemp(tmpl.data()) != nullptr, "no temporary directory");
  dir = tmpl;
  kv::pc::SetScreenSize(25);
  kv::ScreenRows = 25;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in = dir + "/in.cfg", out = dir + "/out.cfg";
  Write(in, data, size);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  kv::TextArray lines(80, std::string(80, ' '));
  kv::TextArray sections(45, "");
  int r = Load(in, lines, sections);
  Check(r == -1 || r == 0, "result neither -1 nor 0");

  std::vector<std::string> model = ModelLines(bytes);
  bool tooLarge = size > 131072 || model.size() > 32767;
  Check((r == 0) == tooLarge, "refused a document it should load, or not");
  if (r == 0) return 0;

  int n = lines.UBound();
  Check(n == (model.empty() ? 1 : static_cast<int>(model.size())),
        "wrong line count");
  for (int i = 1; i <= n && !model.empty(); ++i)
    Check(lines[i] == model[i - 1], "line differs from the model");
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

  // Saved and loaded again, the document is the same, except where the
  // bytes cannot say it: a line ending in a LF runs on into the next one,
  // and expanded tabs may take the file past the limit.
  Check(kv::SaveVC(out, lines) == -1, "save failed");
  struct stat st;
  Check(stat(out.c_str(), &st) == 0, "no saved file");
  bool endsInLf = false;
  for (int i = 1; i <= n; ++i) {
    size_t last = lines[i].find_last_not_of(' ');
    if (last != std::string::npos && lines[i][last] == '\n') endsInLf = true;
  }
  if (endsInLf || st.st_size > 131072) return 0;
  kv::TextArray again(80, std::string(80, ' '));
  kv::TextArray againSections(45, "");
  Check(Load(out, again, againSections) == -1, "saved document refused");
  if (model.empty()) return 0;
  Check(again.UBound() == n, "line count changed by a save");
  for (int i = 1; i <= n; ++i)
    Check(again[i] == lines[i], "line changed by a save");
  Check(againSections.UBound() == sections.UBound(),
        "sections changed by a save");
  return 0;
}
