// Fuzzes load, edit and save: a document is loaded in one encoding, editor
// commands run on it (undo, redo and Alt+Backspace among them, characters
// code page 866 lacks typed), and it is saved and loaded again. Every line
// the commands left as it was read is written with its bytes as read, in
// order; the file is the lead, each written line's content and end and the
// tail; no line holds a byte that would end it; loaded again, the lines are
// the edited ones (an empty last line without an end aside: no byte says
// it). The first byte says how many of the next bytes are
// commands and which encoding the document is read in; the rest is the
// document.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "editor/editor.h"
#include "load_model.h"
#include "platform/console/keynames.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "platform/process/testhooks.h"
#include "shared.h"
#include "shell/state.h"

namespace {

std::map<std::string, std::string> files;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "roundtrip_fuzzer: %s\n", what);
  std::abort();
}

// The editor's commands that stay in its main loop (no window, no leaving)
// and characters to type: code page 866 keys, and characters it lacks as
// a UTF-8 terminal sends them.
const char* const kCommands[] = {
    "Up",     "Down",          "Left",      "Right",     "Home",     "End",
    "PgUp",   "PgDn",          "Enter",     "Backspace", "Del",      "Ins",
    "Ctrl-Y", "Ctrl-U",        "Shift-Ins", "Ctrl-Home", "Ctrl-End", "Ctrl-Z",
    "Ctrl-R", "Alt-Backspace", "Tab",
};
constexpr size_t kCommandCount = sizeof kCommands / sizeof *kCommands;
const char kTyped[] = "x ;=\xa0\x86";
const char32_t kUnicode[] = {U'\u2014', U'\u20AC', U'\u00AB',
                             U'\u4E2D', U'\u0301', U'\U0001F600'};

kv::pc::RawKey Command(uint8_t b) {
  constexpr size_t typed = sizeof kTyped - 1;
  constexpr size_t unicode = sizeof kUnicode / sizeof *kUnicode;
  const size_t i = b % (kCommandCount + typed + unicode);
  if (i < kCommandCount) return *kv::pc::KeyOfName(kCommands[i]);
  if (i < kCommandCount + typed)
    return {static_cast<unsigned char>(kTyped[i - kCommandCount]), 0, false};
  return {0, 0, false, kUnicode[i - kCommandCount - typed]};
}

std::string EndOf(kv::LineEnd e) { return std::string(kv::EndBytes(e)); }

int Load(const std::string& path, kv::Document& doc, kv::TextArray& sections,
         kv::pc::Encoding e, kv::pc::ScriptConsole& console) {
  console.Press(*kv::pc::KeyOfName("Enter"));  // for a notice
  doc.Clear();
  doc.SetReadAs(e);
  sections.Dim(0);
  return kv::LoadVC(path, doc, sections);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::pc::UseMemoryFiles(&files);
  kv::pc::SetScreenSize(25);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t commands = std::min<size_t>(data[0] % 32, size - 1);
  std::string bytes(reinterpret_cast<const char*>(data + 1 + commands),
                    size - 1 - commands);
  kv::ResetSharedState();
  kv::pc::ScriptConsole console(25, 80);
  kv::pc::SetConsole(&console);
  files.clear();
  files["in.cfg"] = bytes;
  // The first byte's rest chooses the encoding the document is read in.
  const kv::pc::Encoding encodings[] = {
      kv::pc::Encoding::kCp866, kv::pc::Encoding::kUtf8,
      kv::pc::Encoding::kKoi8r, kv::pc::Encoding::kCp1251};
  const kv::pc::Encoding encoding = encodings[data[0] / 32 % 4];
  kv::Document& doc = kv::TextLines;
  kv::TextArray sections(45, "");
  Check(Load("in.cfg", doc, sections, encoding, console) == -1,
        "a document refused");

  kv::pc::ScriptConsole editing(25, 80);
  kv::pc::SetConsole(&editing);
  for (size_t i = 0; i < commands; ++i) editing.Press(Command(data[1 + i]));
  try {
    kv::EditVC("Edit: in.cfg", doc, sections);
  } catch (const kv::ScriptEnd&) {
    // the commands have run out, the document as they left it
  }

  // The last line written: fillers at the end nobody typed on are not.
  int last = doc.UBound();
  while (last >= 1 && doc.Kind(last) == kv::LineKind::kFiller &&
         doc.Content(last).empty())
    --last;
  // What the file must hold, and the bytes of every line still as read.
  std::string want(doc.Lead());
  std::vector<std::string> untouched;
  bool lastEmpty = false;  // the last line writes no byte at all
  const bool crEnds = doc.DocumentEnd() == kv::LineEnd::kCr;
  for (int i = 1; i <= last; ++i) {
    const kv::LineRef& r = doc.Ref(i);
    const std::string_view content = doc.Content(i);
    Check(content.find('\n') == std::string_view::npos,
          "a line holds a LF, which would end it");
    Check(content.find('\x1a') == std::string_view::npos,
          "a line holds a Ctrl+Z, which would end the text");
    Check(!crEnds || content.find('\r') == std::string_view::npos,
          "a line holds a CR where CRs end lines");
    const bool noEnd = r.kind == kv::LineKind::kFiller ||
                       (r.end == kv::LineEnd::kNone && i < last);
    const std::string end = noEnd ? EndOf(doc.DocumentEnd()) : EndOf(r.end);
    want.append(content);
    want += end;
    lastEmpty = content.empty() && end.empty();
    if (r.kind == kv::LineKind::kRead && !(r.at & kv::kAddedBit))
      untouched.push_back(std::string(content) + EndOf(r.end));
  }
  want.append(doc.Tail());

  kv::pc::ScriptConsole saving(25, 80);
  kv::pc::SetConsole(&saving);
  Check(kv::SaveVC("out.cfg", doc) == -1, "save failed");
  const std::string out = files["out.cfg"];
  Check(out == want, "the file is not the lead, the lines and the tail");
  size_t at = 0;
  for (const std::string& b : untouched) {
    const size_t found = out.find(b, at);
    Check(found != std::string::npos, "an untouched line is not as read");
    at = found + b.size();
  }

  // Loaded again: the lines written, unless a line's bytes read back
  // otherwise by the rules: a CR ending a line before its LF, a line of
  // UTF-8 beginning with a mark brought to the top, a lone CR in a text
  // left without a LF (the tail after a Ctrl+Z is no text).
  kv::Document again;
  kv::TextArray againSections(45, "");
  Check(Load("out.cfg", again, againSections, encoding, saving) == -1,
        "saved document refused");
  const kvfuzz::ModelFile model =
      kvfuzz::ModelOf(out, encoding == kv::pc::Encoding::kUtf8);
  Check(again.UBound() == static_cast<int>(model.lines.size()),
        "read again: the line count differs from the model");
  auto done = [] {
    kv::pc::SetConsole(nullptr);
    return 0;
  };
  if (again.Lead() != doc.Lead()) return done();
  const std::string text = out.substr(0, out.size() - doc.Tail().size());
  if (text.find('\n') == std::string::npos &&
      text.find('\r') != std::string::npos && !crEnds)
    return done();
  // An empty last line without an end has no byte to say it.
  if (lastEmpty) --last;
  for (int i = 1; i <= last; ++i) {
    const std::string_view content = doc.Content(i);
    const kv::LineEnd end = doc.End(i);
    if (!content.empty() && content.back() == '\r' &&
        (end == kv::LineEnd::kLf || (end == kv::LineEnd::kNone && i < last &&
                                     doc.DocumentEnd() == kv::LineEnd::kLf)))
      return done();
    Check(i <= again.UBound(), "read again: a line is missing");
    Check(again.Content(i) == content, "read again: a line changed");
  }
  Check(again.UBound() == last, "read again: more lines than were written");
  return done();
}
