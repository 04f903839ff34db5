// Programs run from an argument vector (never through a shell), waited for, with what
// they printed: the built programs and the host's own.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace testkit {

struct Result {
  int exitCode = -1;   // -1: not started; 128 + N: ended by signal N
  std::string output;  // standard output, with standard error unless kept apart
  std::string errors;  // standard error when kept apart
};

enum class Streams {
  kJoined,  // both streams in `output`, in the order written, as a terminal shows them
  kApart,   // standard output in `output`, standard error in `errors`
};

inline const char kUnset[] = "<unset>";

// Runs argv[0] (looked up in PATH unless it holds a '/') in `cwd` ("": the current
// directory) with `input` on standard input. The environment is the test's own less
// COMSPEC, scan, scanpar and the MORVEL_ variables, plus `env` (kUnset unsets).
Result RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                  const std::map<std::string, std::string>& env = {}, const std::string& input = "",
                  Streams streams = Streams::kJoined);

// Fails the test unless the program ran with exit code 0.
void MustRun(const std::vector<std::string>& argv, const std::string& cwd,
             const std::map<std::string, std::string>& env = {}, const std::string& input = "");

}  // namespace testkit
