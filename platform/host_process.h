// Host programs started with an argument vector (never through a shell) and waited for.
#pragma once
#include <string>
#include <vector>

#include "platform/dos_exec.h"

namespace dos {

// Runs `hostPath` with `argv` in the current directory: standard input from the file
// `stdinPath` ("" for /dev/null); standard error joined to standard output, or both to
// /dev/null when `quiet`. The program runs in a session of its own, without a controlling
// terminal, so that nothing it starts can wait for an answer on the operator's screen (an
// unpacker asking for a password fails instead). While a write limit is set
// (platform/write_limit.h) the program is watched and killed once the limit is reached.
ExecResult RunHostProgram(const std::string& hostPath, const std::vector<std::string>& argv,
                          const std::string& stdinPath, bool quiet);

struct CapturedRun {
  int exitCode = -1;   // -1 when the program could not be started or did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs argv[0] (looked up in PATH) with standard input from /dev/null, in directory
// `workDir` (empty: the current one), and collects what it prints.
CapturedRun RunCaptured(const std::vector<std::string>& argv, const std::string& workDir);

}  // namespace dos
