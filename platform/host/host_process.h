// Host programs started with an argument vector (never through a shell) and waited for.
#pragma once
#include <string>
#include <vector>

#include "platform/host/exec_status.h"

namespace dos {

// Runs `hostPath` with `argv` in the current directory: standard input from the file
// `stdinPath` ("" for /dev/null); standard error joined to standard output, or both to
// /dev/null when `quiet`. The program runs in a session of its own, without a controlling
// terminal, so that nothing it starts can wait for an answer on the operator's screen (an
// unpacker asking for a password fails instead). While a write limit is set
// (platform/host/write_limit.h) the program is watched and killed once the limit is reached.
[[nodiscard]] ExecResult RunHostProgram(const std::string& hostPath, const std::vector<std::string>& argv,
                          const std::string& stdinPath, bool quiet);

struct CapturedRun {
  int exitCode = -1;   // -1 when the program could not be started; 128 + N when signal N ended it
  int waitStatus = 0;  // the status waitpid gave
  std::string output;  // standard output (and standard error when joined)
  std::string errors;  // standard error, when kept apart
  bool timedOut = false;  // ended at its limit
};

// The descriptor number a CapturedCommand's handDown has in the program.
constexpr int kHandedDown = 3;

struct CapturedCommand {
  std::vector<std::string> argv;
  std::string program;                   // "": argv[0]; looked up in PATH unless it holds a '/'
  std::string workDir;                   // "": the current directory
  std::vector<std::string> environment;  // the program's whole environment, NAME=value;
                                         // empty: this process's own
  std::string input;                     // what it reads on standard input
  bool joinErrors = false;               // standard error into output, in the order written
  int limitSeconds = 0;                  // >0: ended (with all it started) once it ran that long
  std::string captureDir;                // where the unnamed files lie; "": $TMPDIR, else /tmp
  int workDirFd = -1;                    // >= 0: it starts in this directory, workDir below it
  int handDown = -1;                     // >= 0: the program's descriptor kHandedDown, and the
                                         // only one of this process's it gets beyond 0 to 2
};

// Runs the command and waits for it alone (not for what it leaves running); what it
// prints is collected in unnamed files, so a program left behind holds no pipe open.
// With a limit it runs in a session of its own, which is killed whole at the limit.
// With `environment` and `captureDir` given it reads nothing of this process's
// environment, so other threads may change that meanwhile.
CapturedRun RunCaptured(const CapturedCommand& command);

}  // namespace dos
