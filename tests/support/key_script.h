// The key scripts of the scenario cases and the editor's unit tests:
//   <Name>    a key by the name --keys prints (<F7>, <Shift-Ins>, ...)
//   <Name*N>  that key N times
//   "text"    the characters, UTF-8 typed as code page 866; \ takes the
//             next character as it is
//   ~         before a key: typed before the next question showed
//   <Resize COLSxROWS>  the terminal takes that size (no key: the console
//             reports the resize when the keys before it have been read)
//   #         the rest of the line is a comment (outside "text")
// Blanks and line ends between keys are ignored.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console/script_console.h"

namespace kvtest {

struct ScriptKey {
  kv::pc::RawKey key;
  bool ahead = false;         // the ~ mark
  int rows = 0, columns = 0;  // the size of a resize (key.resize)
};

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The keys of a script in order; throws KeyScriptError on a bad one.
std::vector<ScriptKey> ParseKeys(const std::string& script);

// Puts the keys of a script on the console, typed ahead where marked.
void QueueKeys(const std::string& script, kv::pc::ScriptConsole& console);

}  // namespace kvtest
