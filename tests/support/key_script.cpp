/*
 * Turns the text of a key script into key events for a script console. ParseKeys goes line by
 * line: WithoutComment cuts the comment off and ParseLine appends the keys it finds to one shared
 * vector, so script order is kept. QueueKeys parses the whole script before it touches the
 * console, so a bad token throws with nothing queued.
 */
#include "key_script.h"

#include <sstream>

#include "platform/console/keynames.h"
#include "platform/text/cp866.h"
#include "platform/text/text.h"

namespace kvtest {

namespace {

// The line up to its comment: a # outside "text".
std::string WithoutComment(const std::string& raw) {
  std::string line;
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '"' && (i == 0 || raw[i - 1] != '\\')) quoted = !quoted;
    if (raw[i] == '#' && !quoted) break;
    // Backslashes are kept, because ParseLine resolves the escapes itself.
    line += raw[i];
  }
  return line;
}

void ParseLine(const std::string& line, std::vector<ScriptKey>& keys) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Reset for each token, so a ~ covers just the token right after it: all of "ab" or <Up*3>,
    // but a blank or line end after the ~ is a bad token.
    bool ahead = false;
    if (c == '~') {
      ahead = true;
      c = ++i < line.size() ? line[i] : '\0';
    }
    if (c == '<') {
      size_t end = line.find('>', i);
      if (end == std::string::npos) throw KeyScriptError("unclosed <: " + line);
      std::string name = line.substr(i + 1, end - i - 1);
      if (name.starts_with("Resize ")) {
        ScriptKey resize{kv::pc::RawKey{}, ahead};
        resize.key.resize = true;
        char x = 0;
        std::istringstream size(name.substr(7));
        // For 80x25 this reads 80, x and 25, and reading the last digit reaches the end; anything
        // after it, even a blank, leaves eof unset and is refused.
        if (!(size >> resize.columns >> x >> resize.rows) || x != 'x' ||
            !size.eof())
          throw KeyScriptError("bad size in <" + name + ">");
        keys.push_back(resize);
        i = end + 1;
        continue;
      }
      int count = 1;
      // <Up*3> gives count 3 and name Up, hence three equal keys.
      if (size_t star = name.find('*'); star != std::string::npos) {
        count = std::stoi(name.substr(star + 1));
        name = name.substr(0, star);
      }
      auto key = kv::pc::KeyOfName(name);
      if (!key) throw KeyScriptError("unknown key <" + name + ">");
      for (int k = 0; k < count; ++k) keys.push_back({*key, ahead});
      i = end + 1;
    } else if (c == '"') {
      std::string text;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        text += line[i];
      }
      ++i;
      // As a UTF-8 terminal types them: code page 866 bytes where it has
      // the character, the character alone where it lacks it.
      for (char32_t u : kv::pc::DecodeChars(kv::pc::Encoding::kUtf8, text)) {
        const int b = kv::pc::ByteOf(u);
        keys.push_back({b < 0 ? kv::pc::RawKey{0, 0, false, u}
                              : kv::pc::RawKey{b, 0, false, 0},
                        ahead});
      }
    } else {
      throw KeyScriptError("bad token in keys: " + line.substr(i));
    }
  }
}

}  // namespace

std::vector<ScriptKey> ParseKeys(const std::string& script) {
  std::vector<ScriptKey> keys;
  std::stringstream s(script);
  std::string line;
  while (std::getline(s, line)) ParseLine(WithoutComment(line), keys);
  return keys;
}

void QueueKeys(const std::string& script, kv::pc::ScriptConsole& console) {
  for (const ScriptKey& k : ParseKeys(script)) {
    // A resize ignores its ahead mark, and Resize takes rows first although the script writes
    // columns first.
    if (k.key.resize)
      console.Resize(k.rows, k.columns);
    else
      k.ahead ? console.TypeAhead(k.key) : console.Press(k.key);
  }
}

}  // namespace kvtest
