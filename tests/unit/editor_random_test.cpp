// Long random key sequences over a few documents. After every command the
// window invariant holds, the document is never shorter than the window and
// every line has 80 characters; whenever the field waits, the window shows
// the document. Leaving with " Save " writes a file that loads back to the
// same lines. Run again and then undone all the way (Ctrl+Z until it beeps),
// the document is as loaded byte for byte and leaving asks nothing. Seeded: a
// failure prints its seed and the shortest key sequence found that still shows
// it.
//   KVEDIT_RANDOM_SEED=n  runs that seed only; KVEDIT_RANDOM_RUNS=n per doc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "document/document.h"
#include "editor_harness.h"
#include "random_keys.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using edtest::EditorRun;
using kv::pc::RawKey;

struct Doc {
  const char* what;
  int rows;
  std::vector<std::string> lines;
  const char* end = "\r\n";
};

// Lines a save keeps only as read: a tab, trailing blanks, past column 80.
std::vector<std::string> AsRead(int n) {
  std::vector<std::string> l;
  for (int i = 1; i <= n; ++i)
    l.push_back(i % 3 == 0   ? "key" + std::to_string(i) + "\t= 1   "
                : i % 3 == 1 ? "; long " + std::string(90 + i, 'x')
                             : "plain " + std::to_string(i));
  return l;
}

std::vector<std::string> Lines(int n, int sectionEvery) {
  std::vector<std::string> l;
  for (int i = 1; i <= n; ++i) {
    if (sectionEvery && i >= 4 && i % sectionEvery == 0)
      l.push_back("=== Section " + std::to_string(i) + " ===");
    else if (i % 3 == 0)
      l.push_back("; comment " + std::to_string(i));
    else
      l.push_back("Key" + std::to_string(i) + " = value ; note");
  }
  return l;
}

const Doc kDocs[] = {
    {"short, no sections", 25, Lines(5, 0)},
    {"exactly the window, one section", 25, Lines(23, 20)},
    {"long with sections", 25, Lines(120, 15)},
    {"long on 50 rows with sections", 50, Lines(150, 25)},
    {"one full line", 25, {std::string(80, 'w')}},
    {"LF lines kept as read", 25, AsRead(30), "\n"},
};

std::string Describe(const std::vector<RawKey>& keys) {
  std::string out;
  for (const auto& k : keys) {
    std::string name = kv::pc::NameOfKey(k);
    out += name.empty() ? kv::pc::Utf8OfText(std::string(1, char(k.ascii)))
                        : "<" + name + ">";
  }
  return out;
}

std::string InvariantFault(const kv::edit::EditState& st) {
  const int h = kv::ScreenRows - 2;
  if (st.BottomLine != st.TopLine + h - 1) return "BottomLine off the window";
  if (st.TopLine < 1) return "TopLine below 1";
  if (st.BottomLine > st.LineCount) return "BottomLine past the end";
  if (st.CursorRow < 1 || st.CursorRow > h) return "CursorRow out of window";
  if (st.LineCount < h) return "LineCount below H";
  if (st.LineCount != st.lines.UBound()) return "LineCount is not the bound";
  // The column the cursor will stand in on its line (the kept one, pulled
  // back to the line's end or a tab's start) lies in the window's view.
  const std::u32string chars =
      kv::LineChars(st.lines, st.TopLine + st.CursorRow - 1);
  const int col = kv::pc::ColumnOfChar(
      chars, kv::pc::CharAtColumn(chars, std::max(kv::CursorColumn, 1) - 1));
  if (col < st.Left || col >= st.Left + 80)
    return "the cursor's column is outside the view";
  if (st.Modified && kv::pc::ReadChar(1, 39) != '*') return "no * mark";
  return "";
}

// Runs the keys over the document; empty, or the first fault seen.
std::string RunKeys(const Doc& doc, const std::vector<RawKey>& keys,
                    bool undoAll) {
  const kvtest::TempFolder tmp;
  const std::string path = tmp.Path("mail.cfg");
  std::string original;
  for (const auto& l : doc.lines) original += kv::pc::Cp866OfUtf8(l) + doc.end;
  std::ofstream(path, std::ios::binary) << original;
  EditorRun run(doc.rows);
  if (kv::LoadVC(path, kv::TextLines, kv::SectionList) != -1)
    return "the document did not load";
  for (const auto& k : keys) run.console.Press(k);

  std::string fault;
  const kv::edit::EditState* live = nullptr;
  int leaves = 0, escapes = 0, undone = 0;
  run.onPass = [&](const kv::edit::EditState& st) {
    live = &st;
    if (fault.empty()) fault = InvariantFault(st);
    if (undoAll) {
      if (run.console.Pending() != 0) return;
      if (undone == 0) {
        // More undos than changes: the last ones beep.
        for (size_t i = 0; i <= keys.size(); ++i)
          run.console.Press(*kv::pc::KeyOfName("Ctrl-Z"));
      } else if (undone == 1) {
        if (!fault.empty()) {
        } else if (st.Modified) {
          fault = "modified after undoing everything";
        } else if (kv::DocumentBytes(st.lines) != original) {
          fault = "undone, the document would not save as loaded";
        } else if (kv::pc::ReadChar(1, 39) == '*') {
          fault = "the * mark stays after undoing everything";
        }
        run.console.Press(*kv::pc::KeyOfName("Esc"));  // leaves: no question
      }
      ++undone;
      return;
    }
    if (run.console.Pending() == 0 && leaves++ < 3) {
      run.console.Press(*kv::pc::KeyOfName("Esc"));
      run.console.Press(*kv::pc::KeyOfName("Enter"));  // " Save "
    }
  };
  run.console.onWait = [&] {
    if (!live || !live->inField || !fault.empty()) return;
    fault = edtest::WindowMismatch(*live, live->CursorRow + 1);
    int r, c;
    kv::pc::GetCursor(r, c);
    if (fault.empty() && (r != live->CursorRow + 1 || !kv::pc::CursorVisible()))
      fault = "the cursor is not in the field";
  };
  // Keys that ran out inside a pop-up: close it.
  run.console.onEmpty = [&] {
    if (escapes++ > 20) throw kv::ScriptEnd{};
    run.console.Press(*kv::pc::KeyOfName("Esc"));
  };

  bool returned = false;
  try {
    returned = run.Run("", path);
  } catch (const kv::ProgramExit&) {
    fault = "fault report: " + EditorRun::ScreenText(1, 1, 40);
  }
  if (!fault.empty()) return fault;
  if (!returned) return "the editor was not left";
  if (undoAll) return "";

  // Saved (or left unchanged): the file loads back to the same lines.
  // Fillers at the end that nobody typed on are not written.
  int last = kv::TextLines.UBound();
  while (last >= 1 && kv::TextLines.Kind(last) == kv::LineKind::kFiller &&
         kv::TextLines.Content(last).empty())
    --last;
  std::vector<std::string> edited;
  for (int i = 1; i <= last; ++i) edited.emplace_back(kv::TextLines.Content(i));
  kv::Document back;
  kv::TextArray sections(45, "");
  if (kv::LoadVC(path, back, sections) != -1) return "the file did not load";
  bool modified = run.snaps.back().modified;
  if (modified) {
    if (back.UBound() != int(edited.size()))
      return "saved " + std::to_string(back.UBound()) + " lines of " +
             std::to_string(edited.size());
    for (int i = 1; i <= back.UBound(); ++i)
      if (back.Content(i) != edited[i - 1])
        return "line " + std::to_string(i) + " did not load back";
  }
  return "";
}

// The shortest sequence found by dropping chunks of keys while it fails.
std::vector<RawKey> Shrink(const Doc& doc, std::vector<RawKey> keys,
                           bool undoAll) {
  for (size_t chunk = keys.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= keys.size();) {
      std::vector<RawKey> shorter(keys.begin(), keys.begin() + at);
      shorter.insert(shorter.end(), keys.begin() + at + chunk, keys.end());
      if (!RunKeys(doc, shorter, undoAll).empty())
        keys = shorter;
      else
        at += chunk;
    }
  }
  return keys;
}

int Setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

TEST(EditorRandom, LongKeySequencesKeepTheEditorSound) {
  const auto alphabet = kvtest::RandomKeyMix();
  const int runs = Setting("KVEDIT_RANDOM_RUNS", 12);
  const int only = Setting("KVEDIT_RANDOM_SEED", 0);
  for (size_t d = 0; d < std::size(kDocs); ++d) {
    for (int r = 0; r < runs; ++r) {
      const unsigned seed = only ? only : 1000u * (d + 1) + r;
      if (only && r > 0) break;
      std::mt19937 rng(seed);
      std::vector<RawKey> keys(1500);
      for (auto& k : keys) k = alphabet[rng() % alphabet.size()];
      for (bool undoAll : {false, true}) {
        std::string fault = RunKeys(kDocs[d], keys, undoAll);
        if (fault.empty()) continue;
        auto shortest = Shrink(kDocs[d], keys, undoAll);
        ADD_FAILURE() << kDocs[d].what << (undoAll ? ", undone" : "")
                      << ", seed " << seed << ": " << fault
                      << "\n  shortest keys (" << shortest.size()
                      << "): " << Describe(shortest) << "\n  fault then: "
                      << RunKeys(kDocs[d], shortest, undoAll);
      }
    }
  }
}

}  // namespace
