// The scenario runner: one folder per case (tests/scenarios/calls/AREA/CASE/
// or tests/scenarios/program/AREA/CASE/) with the files the case needs; the
// real program code runs on the script console in a temporary directory,
// and the screen it leaves is compared with the expected picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// A routine a `call` file can name: it gets the words after the name and may
// report values (a widget's result) with Report().
using Call = std::function<void(const std::vector<std::string>& args)>;

struct CallRegistrar {
  CallRegistrar(const std::string& name, Call call);
};

// Adds a line to the case's `result` file.
void Report(const std::string& line);

// Helpers for calls: an integer argument, and code page 866 of a UTF-8 word.
int Int(const std::vector<std::string>& args, size_t i);
std::string Text(const std::vector<std::string>& args, size_t i);
// "<255>" in a call's text stands for the byte 255 (the colour switch, the
// line-drawing mark), which UTF-8 lacks.
std::string WithByte255(std::string text);

}  // namespace kvtest
