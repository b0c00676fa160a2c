// Runs every scenario case, or those whose TREE/AREA/CASE contains a filter.
//   scenario_runner DIR [--update] [FILTER...]
// DIR holds two trees: calls/AREA/CASE (routines run by a `call` file) and
// program/AREA/CASE (the whole program from its command line).
// Files of a case (each optional):
//   in      the document's bytes, written to the file named by `name`
//           (default mail.cfg) in the case's working directory
//   name    the document's file name
//   ctl     kvedit.ctl, put beside the executable (the working directory)
//   files/  more files copied into the working directory
//   args    the command line, one argument a line
//   env     settings, NAME=VALUE a line; ROWS=n and COLS=n set the
//           terminal's height and width (25 and 80 when absent)
//   call    (calls/ only) routines to run instead of the program, one a line
//   keys    the key script (support/key_script.h)
//   screen  expected screen: rows ending in |, then @cursor, @beeps, @exit
//   attrs   expected attributes, one letter a cell, with a legend line
//   out     expected bytes of the document file at the end; without it the
//           file must be as `in` was
//   result  expected lines reported by the calls
#include "runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "key_script.h"
#include "platform/console/attributes.h"
#include "platform/console/script_console.h"
#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "platform/process/settings.h"
#include "platform/process/testhooks.h"
#include "platform/text/cp866.h"
#include "shared.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace fs = std::filesystem;

namespace kvtest {

namespace {

std::map<std::string, Call>& Calls() {
  static std::map<std::string, Call> calls;
  return calls;
}

std::vector<std::string> reported;

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary);
  f << data;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Splits a call line into words; "double quotes" keep blanks, and a
// backslash escapes the next character inside them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w += line[i];
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t')
        w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}

struct ScriptError {
  std::string what;
};

// The letters of the attributes the program paints with.
const std::string& Legend() {
  namespace attr = kv::pc::attr;
  static const std::pair<char, int> kLetters[] = {
      {'c', attr::kPanel},     {'b', attr::kDesktop},     {'y', attr::kText},
      {'l', attr::kComment},   {'k', attr::kGrey},        {'g', attr::kNotice},
      {'r', attr::kRedNotice}, {'h', attr::kHelpHeading}, {'s', attr::kShadow},
  };
  static const std::string legend = [] {
    std::string s;
    for (const auto& [letter, a] : kLetters)
      s += (s.empty() ? "" : " ") + std::string(1, letter) + "=" +
           std::to_string(a);
    return s;
  }();
  return legend;
}

std::string ScreenPicture(const kv::pc::ScriptConsole& console, int exitStatus,
                          bool exited) {
  std::string out;
  for (int r = 1; r <= kv::pc::VideoRows(); ++r) {
    for (int c = 1; c <= kv::pc::VideoColumns(); ++c)
      out += kv::pc::Utf8(kv::pc::CellCharacter(r, c));
    out += "|\n";
  }
  int row, col;
  kv::pc::GetCursor(row, col);
  out += "@cursor " + std::to_string(row) + " " + std::to_string(col) +
         (kv::pc::CursorVisible() ? " on" : " off") + "\n";
  if (console.beeps) out += "@beeps " + std::to_string(console.beeps) + "\n";
  if (exited) out += "@exit " + std::to_string(exitStatus) + "\n";
  return out;
}

std::string AttrPicture() {
  std::map<int, char> letters;
  std::stringstream legend(Legend());
  std::string item;
  while (legend >> item) letters[std::stoi(item.substr(2))] = item[0];
  std::string extra;
  const std::string spare = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  size_t next = 0;
  std::string grid;
  for (int r = 1; r <= kv::pc::VideoRows(); ++r) {
    for (int c = 1; c <= kv::pc::VideoColumns(); ++c) {
      int a = kv::pc::ReadAttr(r, c);
      if (!letters.count(a)) {
        char l = next < spare.size() ? spare[next++] : '?';
        letters[a] = l;
        extra += std::string(" ") + l + "=" + std::to_string(a);
      }
      grid += letters[a];
    }
    grid += "\n";
  }
  return "@legend " + Legend() + extra + "\n" + grid;
}

struct Outcome {
  bool ok = true;
  std::string report;
};

void Compare(const std::string& what, const fs::path& expectedPath,
             const std::string& actual, bool update, Outcome& o) {
  if (update) {
    if (!fs::exists(expectedPath) || ReadFile(expectedPath) != actual)
      WriteFile(expectedPath, actual);
    return;
  }
  if (!fs::exists(expectedPath)) {
    o.ok = false;
    o.report += "  no expected " + what + " (run with --update)\n";
    return;
  }
  std::string expected = ReadFile(expectedPath);
  if (expected == actual) return;
  o.ok = false;
  auto e = Lines(expected), a = Lines(actual);
  o.report += "  " + what + " differs:\n";
  int shown = 0;
  for (size_t i = 0; i < std::max(e.size(), a.size()) && shown < 12; ++i) {
    std::string el = i < e.size() ? e[i] : "<none>";
    std::string al = i < a.size() ? a[i] : "<none>";
    if (el == al) continue;
    o.report += "   line " + std::to_string(i + 1) + "\n    expected " + el +
                "\n    actual   " + al + "\n";
    ++shown;
  }
}

std::string Escape(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == '\r')
      out += "\\r";
    else if (b == '\n')
      out += "\\n\n";
    else
      out += static_cast<char>(b);
  }
  return out;
}

Outcome RunCase(const fs::path& dir, bool update) {
  Outcome o;
  fs::path work =
      fs::temp_directory_path() / ("kvscen." + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  std::string name = "mail.cfg";
  if (fs::exists(dir / "name")) name = Lines(ReadFile(dir / "name")).at(0);
  if (fs::exists(dir / "in")) WriteFile(work / name, ReadFile(dir / "in"));
  if (fs::exists(dir / "ctl"))
    WriteFile(work / "kvedit.ctl", ReadFile(dir / "ctl"));
  if (fs::exists(dir / "files"))
    fs::copy(dir / "files", work, fs::copy_options::recursive);

  std::map<std::string, std::string> env;
  if (fs::exists(dir / "env"))
    for (const auto& l : Lines(ReadFile(dir / "env")))
      if (auto eq = l.find('='); eq != std::string::npos && l[0] != '#')
        env[l.substr(0, eq)] = l.substr(eq + 1);
  int rows = env.count("ROWS") ? std::stoi(env["ROWS"]) : 25;
  int cols = env.count("COLS") ? std::stoi(env["COLS"]) : 80;

  auto settings = kv::pc::ReadSettings([&](const char* n) -> const char* {
    auto it = env.find(n);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  kv::pc::ScriptConsole console(rows, cols);
  kv::pc::SetConsole(&console);
  kv::pc::UseSettings(settings);
  kv::ResetSharedState();
  kv::SetPoolSize(settings.memory);
  // The calls start on 25 rows (SetRows changes them) of the terminal's
  // width; the program takes the terminal's size itself.
  kv::pc::SetScreenSize(25, cols);
  kv::ScreenColumns = cols;
  kv::pc::ShowCursor(false);
  kv::pc::SetProgramPathOverride((work / "kvedit").string());
  reported.clear();

  fs::path back = fs::current_path();
  fs::current_path(work);
  int status = 0;
  bool exited = false;
  try {
    if (fs::exists(dir / "keys")) QueueKeys(ReadFile(dir / "keys"), console);
    if (fs::exists(dir / "call")) {
      for (const auto& line : Lines(ReadFile(dir / "call"))) {
        auto words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        auto it = Calls().find(words[0]);
        if (it == Calls().end()) throw ScriptError{"unknown call " + words[0]};
        it->second(std::vector<std::string>(words.begin() + 1, words.end()));
      }
    } else {
      std::vector<std::string> args;
      if (fs::exists(dir / "args")) args = Lines(ReadFile(dir / "args"));
      for (auto& a : args) a = kv::pc::Cp866OfUtf8(a);
      status = kv::KvMain(args);
      exited = true;
    }
  } catch (const kv::ScriptEnd&) {
  } catch (const ScriptError& e) {
    o.ok = false;
    o.report += "  " + e.what + "\n";
  } catch (const KeyScriptError& e) {
    o.ok = false;
    o.report += std::string("  ") + e.what() + "\n";
  } catch (const kv::VcError& e) {
    o.ok = false;
    o.report += "  uncaught error " + std::to_string(e.number) + "\n";
  } catch (const std::exception& e) {
    o.ok = false;
    o.report += std::string("  uncaught exception: ") + e.what() + "\n";
  }
  fs::current_path(back);
  // A seam the case armed but never reached must not fail the next case.
  kv::pc::FailWritesWith(0);
  if (console.Pending())
    o.report += "  note: " + std::to_string(console.Pending()) +
                " scripted keys were not read\n";

  Compare("screen", dir / "screen", ScreenPicture(console, status, exited),
          update, o);
  Compare("attrs", dir / "attrs", AttrPicture(), update, o);
  // The document at the end: as `out` says, or, with no `out`, as `in` was.
  const bool hasIn = fs::exists(dir / "in"), hasOut = fs::exists(dir / "out");
  if (hasIn || hasOut) {
    std::string actual =
        fs::exists(work / name) ? ReadFile(work / name) : "<no file>";
    std::string expected = ReadFile(dir / (hasOut ? "out" : "in"));
    if (update) {
      // A new `out` only for a file that changed; one kept stays current.
      if (hasOut || actual != expected) WriteFile(dir / "out", actual);
    } else if (actual != expected) {
      o.ok = false;
      o.report +=
          std::string(hasOut ? "  out differs:\n"
                             : "  the file changed (no out: as in):\n") +
          "   expected:\n" + Escape(expected) + "\n   actual:\n" +
          Escape(actual) + "\n";
    }
  }
  std::string results;
  for (const auto& r : reported) results += r + "\n";
  if (fs::exists(dir / "result") || (update && !results.empty()))
    Compare("result", dir / "result", results, update, o);
  fs::remove_all(work);
  kv::pc::SetConsole(nullptr);
  return o;
}

}  // namespace

CallRegistrar::CallRegistrar(const std::string& name, Call call) {
  Calls()[name] = std::move(call);
}

void Report(const std::string& line) { reported.push_back(line); }

int Int(const std::vector<std::string>& args, size_t i) {
  return i < args.size() ? std::stoi(args[i]) : 0;
}

std::string Text(const std::vector<std::string>& args, size_t i) {
  return i < args.size() ? kv::pc::Cp866OfUtf8(args[i]) : std::string();
}

std::string WithByte255(std::string text) {
  for (size_t at; (at = text.find("<255>")) != std::string::npos;)
    text.replace(at, 5, "\xff");
  return text;
}

}  // namespace kvtest

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: scenario_runner DIR [--update] [FILTER...]\n";
    return 2;
  }
  // Cases run in a temporary working directory: a relative DIR would be lost.
  fs::path root = fs::absolute(argv[1]);
  bool update = false;
  std::vector<std::string> filters;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--update")
      update = true;
    else
      filters.push_back(a);
  }
  std::vector<fs::path> cases;
  for (const char* tree : {"calls", "program"}) {
    if (!fs::is_directory(root / tree)) {
      std::cerr << "no " << (root / tree).string() << "\n";
      return 2;
    }
    for (const auto& area : fs::directory_iterator(root / tree))
      if (area.is_directory())
        for (const auto& c : fs::directory_iterator(area.path()))
          if (c.is_directory()) cases.push_back(c.path());
  }
  std::sort(cases.begin(), cases.end());
  // HOME and TMPDIR of the run's own, removed at its end: what a case
  // writes there (an emergency copy that fell back to them) never reaches
  // the user's. The cases' working folders go inside too.
  const fs::path own =
      fs::temp_directory_path() / ("kvscen-own." + std::to_string(getpid()));
  fs::remove_all(own);
  fs::create_directories(own / "home");
  fs::create_directories(own / "tmp");
  setenv("HOME", (own / "home").c_str(), 1);
  setenv("TMPDIR", (own / "tmp").c_str(), 1);
  int passed = 0, failed = 0;
  for (const auto& c : cases) {
    std::string id = fs::relative(c, root).generic_string();
    if (!filters.empty() &&
        std::none_of(filters.begin(), filters.end(), [&](const auto& f) {
          return id.find(f) != std::string::npos;
        }))
      continue;
    kvtest::Outcome o;
    // A case in the wrong tree would read as the other kind of test.
    if (fs::exists(c / "call") != id.starts_with("calls/")) {
      o.ok = false;
      o.report = fs::exists(c / "call") ? "  a call file outside calls/\n"
                                        : "  no call file in calls/\n";
    } else {
      o = kvtest::RunCase(c, update);
    }
    if (o.ok) {
      ++passed;
      if (!o.report.empty()) std::cout << "ok   " << id << "\n" << o.report;
    } else {
      ++failed;
      std::cout << "FAIL " << id << "\n" << o.report;
    }
  }
  fs::remove_all(own);
  std::cout << passed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
}
