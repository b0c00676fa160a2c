// Fuzzes the loader with any bytes as the document, read as recognised and
// in each encoding, and checks what it gives against a plain model of the
// line rules (load_model.h): each line's content and end, the mark before
// line 1, the tail after a Ctrl+Z, the end new lines get, the section
// index. Every document loads (no limit but memory); each line's characters
// encode back to its bytes; a save without edits gives the same bytes. The
// files live in memory, so an input costs no system call.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "load_model.h"
#include "platform/console/keynames.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/process/testhooks.h"
#include "platform/text/encoding.h"
#include "platform/text/text.h"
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
int Load(const std::string& path, kv::Document& doc, kv::TextArray& sections) {
  static kv::pc::ScriptConsole* console = nullptr;
  delete console;
  console = new kv::pc::ScriptConsole(25, 80);
  kv::pc::SetConsole(console);
  console->Press(*kv::pc::KeyOfName("Enter"));
  doc.Clear();
  sections.Dim(0);
  int r = kv::LoadVC(path, doc, sections);
  Check(!kv::pc::ChannelOpen(), "channel left open");
  return r;
}

std::string EndOf(kv::LineEnd e) { return std::string(kv::EndBytes(e)); }

// The bytes read in readAs (recognised when empty).
void CheckEncoding(const std::string& bytes,
                   std::optional<kv::pc::Encoding> readAs) {
  kv::Document doc;
  kv::TextArray sections(45, "");
  doc.SetReadAs(readAs);
  Check(Load("in.cfg", doc, sections) == -1, "a document refused");
  const kv::pc::Encoding e =
      readAs ? *readAs : kv::pc::RecognizeEncoding(bytes);
  Check(doc.Encoding() == e, "the encoding is not the one read");

  const kvfuzz::ModelFile model =
      kvfuzz::ModelOf(bytes, e == kv::pc::Encoding::kUtf8);
  Check(doc.Lead() == model.lead, "the lead differs from the model");
  Check(doc.Tail() == model.tail, "the tail differs from the model");
  Check(EndOf(doc.DocumentEnd()) == model.newEnd,
        "the end new lines get differs from the model");
  Check(doc.UBound() == static_cast<int>(model.lines.size()),
        "the line count differs from the model");
  for (int i = 1; i <= doc.UBound(); ++i) {
    const kvfuzz::ModelLine& m = model.lines[i - 1];
    Check(doc.Content(i) == m.content, "a line differs from the model");
    Check(EndOf(doc.End(i)) == m.end, "a line's end differs from the model");
    Check(doc.Kind(i) == kv::LineKind::kRead, "a line read is not kRead");
    // Its characters, each of a form in the encoding, give its bytes back
    // (looked at in the first lines only: encoding a character of an 8-bit
    // encoding looks through its table, slow under the fuzzer's tracing).
    if (i > 8) continue;
    const std::u32string chars = kv::LineChars(doc, i);
    std::string back;
    Check(kv::pc::EncodeChars(e, chars, back) && back == m.content,
          "a line's characters do not encode back to its bytes");
  }

  bool unsure = false;
  const std::vector<int> headers = kvfuzz::ModelSections(model, unsure);
  const int listed = sections.UBound();
  Check(listed == static_cast<int>(headers.size()) ||
            (unsure && listed == static_cast<int>(headers.size()) + 1),
        "the section index differs from the model");
  for (int k = 1; k <= listed; ++k) {
    const std::string& entry = sections[k];
    Check(entry.size() >= 45, "a section entry under 45 characters");
    const int line = kv::SectionLineNumber(entry);
    if (k <= static_cast<int>(headers.size()))
      Check(line == headers[k - 1], "a section on another line");
  }

  Check(kv::DocumentBytes(doc) == bytes,
        "the bytes to save without edits differ from the file");
  if (readAs) return;
  // Once, through the file channel.
  files.erase("out.cfg");
  Check(kv::SaveVC("out.cfg", doc) == -1, "a save failed");
  Check(files["out.cfg"] == bytes, "a save without edits changed the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::pc::UseMemoryFiles(&files);
  kv::pc::SetScreenSize(25);
  kv::ScreenRows = 25;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  files["in.cfg"] = bytes;
  for (auto e : {std::optional<kv::pc::Encoding>(),
                 std::optional(kv::pc::Encoding::kCp866),
                 std::optional(kv::pc::Encoding::kUtf8),
                 std::optional(kv::pc::Encoding::kKoi8r),
                 std::optional(kv::pc::Encoding::kCp1251)})
    CheckEncoding(bytes, e);
  return 0;
}
