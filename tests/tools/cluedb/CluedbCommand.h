#pragma once
// The cluedb program run by the tests: its command lines, quoted for the shell, and its output
// split into lines.

#include <sstream>
#include <string>
#include <vector>

#include "tests/xbase/ExternalTool.h"

namespace cluedb_test {

using Lines = std::vector<std::string>;

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string CluedbCommand(const Lines& args) {
  std::string command = CLUEDB_PROGRAM;
  for (const std::string& arg : args) command += " " + Quoted(arg);
  return command;
}

// Runs cluedb with the arguments, after an environment (NAME=value ...) when one is given.
inline xbase::ToolResult Cluedb(const Lines& args, const std::string& environment = "") {
  return xbase::RunTool(environment + (environment.empty() ? "" : " ") + CluedbCommand(args));
}

}  // namespace cluedb_test
