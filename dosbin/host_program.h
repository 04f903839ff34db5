// What a stand-in says and the host programs it runs (found on PATH, started with an
// argument vector).
#pragma once
#include <string>
#include <vector>

namespace dosbin {

// One line on standard output.
void Say(const std::string& text);

// The host path of a program on PATH, or "" when there is none.
std::string FindProgram(const std::string& name);

// Runs a host program found on PATH in directory `cwd` (its standard error joined to
// standard output, or both to /dev/null when `quiet`; its standard input the file
// `stdinPath`, or /dev/null; no controlling terminal). Answers its exit code, -1 when it is missing or cannot
// start, -2 when a signal ended it.
int RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& stdinPath = "", bool quiet = false);

}  // namespace dosbin
