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

struct Command {
  std::vector<std::string> argv;
  std::string program;  // the file run, "": argv[0]; looked up in PATH unless it holds a '/'
  std::string cwd;      // "": the current directory
  std::map<std::string, std::string> env;  // added to the environment; kUnset unsets
  std::string input;    // what it reads on standard input
  Streams streams = Streams::kJoined;
};

// Runs the command and waits for it. The environment is the test's own, less the
// COMSPEC, scan, scanpar and MORVEL_ variables it got from the shell that started it
// (the ones the test itself set stay), plus `env`.
Result RunProgram(const Command& command);
Result RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                  const std::map<std::string, std::string>& env = {}, const std::string& input = "",
                  Streams streams = Streams::kJoined);

// Fails the test unless the program ran with exit code 0.
void MustRun(const std::vector<std::string>& argv, const std::string& cwd,
             const std::map<std::string, std::string>& env = {}, const std::string& input = "");

}  // namespace testkit
