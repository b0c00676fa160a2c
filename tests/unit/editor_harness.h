// Runs the editor on the script console over a document built in memory,
// and keeps what the editor's state was at the top of each main-loop pass.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document_builder.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "key_script.h"
#include "platform/console/keynames.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "platform/text/cp866.h"
#include "platform/text/text.h"
#include "screen/keys.h"
#include "shared.h"
#include "shell/state.h"

namespace edtest {

// The editor's values at one moment.
struct Snapshot {
  int top = 0, bottom = 0, row = 0, count = 0, column = 0;
  bool modified = false;
  int line() const { return top + row - 1; }
};

// The keys of a script (key_script.h), to be Press()ed in order.
inline std::vector<kv::pc::RawKey> Keys(const std::string& script) {
  std::vector<kv::pc::RawKey> keys;
  try {
    for (const kvtest::ScriptKey& k : kvtest::ParseKeys(script)) {
      if (k.ahead)
        ADD_FAILURE() << "~ in " << script << ": only Run() types ahead";
      keys.push_back(k.key);
    }
  } catch (const kvtest::KeyScriptError& e) {
    ADD_FAILURE() << e.what();
  }
  return keys;
}

// The characters line i of the editor's document shows, cell by cell from
// the view's left column: tabs as blanks to their stops, a wide character
// over two cells; and the attribute each should have.
inline void ExpectedCells(const kv::edit::EditState& st, int i,
                          std::u32string& cells, std::string& attrs) {
  const std::u32string chars = kv::LineChars(st.lines, i);
  cells.clear();
  attrs.clear();
  const size_t semi = chars.find(U';');
  int col = 0;
  for (size_t k = 0; k < chars.size(); ++k) {
    const int n = kv::pc::ColumnsAt(chars[k], col);
    const char32_t shown = chars[k] == U'\t' ? U' ' : chars[k];
    for (int j = 0; j < n; ++j) {
      cells += shown;
      attrs += static_cast<char>(k >= semi ? 27 : 30);
    }
    col += n;
  }
  const char pad = static_cast<char>(semi != std::u32string::npos ? 27 : 30);
  cells.resize(std::max<size_t>(cells.size(), st.Left + 80), U' ');
  attrs.resize(cells.size(), pad);
  // A marked line takes the marked colour.
  if (kv::edit::IsMarked(st, i)) attrs.assign(attrs.size(), 112);
}

// Empty when the text window shows lines TopLine..BottomLine in the
// document's colours (30, and 27 from the first ';' on), from the view's
// left column, else what differs. skipRow: a screen row not to check (the
// field's row while it edits). The marks of text past either edge are not
// looked at.
inline std::string WindowMismatch(const kv::edit::EditState& st,
                                  int skipRow = 0) {
  for (int row = 2; row <= kv::ScreenRows - 1; ++row) {
    if (row == skipRow) continue;
    const int i = st.TopLine + row - 2;
    std::u32string cells;
    std::string attrs;
    ExpectedCells(st, i, cells, attrs);
    const bool longer = cells.size() > size_t(st.Left + 80);
    for (int c = 1; c <= 80; ++c) {
      if ((c == 80 && longer) || (c == 1 && st.Left > 0)) continue;
      const char32_t ch = cells[st.Left + c - 1];
      const int want = static_cast<unsigned char>(attrs[st.Left + c - 1]);
      int attr = kv::pc::ReadAttr(row, c);
      // A blank shows only its background: 30 and 27 look the same.
      if (ch == U' ') attr = (attr & 0xF0) | (want & 0x0F);
      if (kv::pc::ReadChar(row, c) != kv::pc::Cp866Of(ch) || attr != want)
        return "row " + std::to_string(row) + " column " + std::to_string(c) +
               " does not show line " + std::to_string(i);
    }
  }
  return "";
}

// The script console, with a look at each wait and a way to end other than
// ScriptEnd when the keys run out (a termination request, a fault).
class TestConsole : public kv::pc::ScriptConsole {
 public:
  using ScriptConsole::ScriptConsole;
  std::function<void()> onWait;
  std::function<void()> onEmpty;
  kv::pc::RawKey WaitKey() override {
    if (onWait) onWait();
    if (!Pending() && onEmpty) onEmpty();
    return ScriptConsole::WaitKey();
  }
};

// The observer is a plain function pointer: it reports to the run in force.
class EditorRun;
inline EditorRun*& CurrentRun() {
  static EditorRun* run = nullptr;
  return run;
}

class EditorRun {
 public:
  explicit EditorRun(int rows = 25) : console(rows, 80) {
    kv::pc::SetConsole(&console);
    kv::ResetSharedState();
    kv::SetPoolSize(4194304);
    kv::ScreenRows = rows;
    kv::pc::SetScreenSize(rows);
    kv::pc::ShowCursor(false);
    CurrentRun() = this;
    kv::edit::AfterEachCommand = [](const kv::edit::EditState& st) {
      CurrentRun()->Observe(st);
    };
  }
  ~EditorRun() {
    kv::edit::AfterEachCommand = nullptr;
    CurrentRun() = nullptr;
    kv::pc::SetConsole(nullptr);
    kv::SetPoolSize(4194304);
  }

  // The document: lines 1..n (UTF-8, kept as code page 866, each ended by
  // CR LF), and section headers as (name, line).
  void Document(const std::vector<std::string>& lines,
                const std::vector<std::pair<std::string, int>>& sections = {}) {
    std::vector<std::string> bytes;
    for (const std::string& line : lines)
      bytes.push_back(kv::pc::Cp866OfUtf8(line));
    kvtest::BuildDocument(kv::TextLines, bytes);
    kv::SectionList.Dim(static_cast<int>(sections.size()));
    for (size_t i = 0; i < sections.size(); ++i)
      kv::SectionList[static_cast<int>(i) + 1] =
          kv::SectionEntry(sections[i].first, sections[i].second);
  }
  // n numbered lines "line 1", "line 2", ...
  void Numbered(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    Document(lines);
  }

  // Runs EditVC until it returns or the keys run out; true when it returned.
  bool Run(const std::string& script, const std::string& path = "mail.cfg") {
    try {
      kvtest::QueueKeys(script, console);
    } catch (const kvtest::KeyScriptError& e) {
      ADD_FAILURE() << e.what();
    }
    try {
      kv::EditVC("Edit: " + path, kv::TextLines, kv::SectionList, start);
      return true;
    } catch (const kv::ScriptEnd&) {
      return false;
    }
  }

  void Observe(const kv::edit::EditState& st) {
    Snapshot s{st.TopLine,   st.BottomLine,    st.CursorRow,
               st.LineCount, kv::CursorColumn, st.Modified};
    snaps.push_back(s);
    if (onPass) onPass(st);
  }

  // The state after the last command.
  const Snapshot& Last() const { return snaps.back(); }

  // Line i of the document without its trailing blanks, as UTF-8.
  static std::string Line(int i) {
    std::string l = kv::LineText866(kv::TextLines, i);
    l.erase(l.find_last_not_of(' ') + 1);
    return kv::pc::Utf8OfText(l);
  }
  static std::string ScreenText(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c)
      s += static_cast<char>(kv::pc::ReadChar(row, c));
    return kv::pc::Utf8OfText(s);
  }

  TestConsole console;
  // How Run() starts the editor (a check, a place, ...).
  kv::EditStart start;
  std::vector<Snapshot> snaps;
  std::function<void(const kv::edit::EditState&)> onPass;
};

}  // namespace edtest
