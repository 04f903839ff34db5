// Running a program as DOS does: one command tail, the caller waits, and a start error
// and a 16-bit status come back (low byte the exit code; high byte 0 for a normal end,
// 1 for a child ended by a signal).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/child_console.h"
#include "platform/host/exec_status.h"

namespace dos {

enum class Console {
  Screen,  // what the child prints is written on the screen at the cursor
  Null,    // the child's output goes to /dev/null
};

// `program` is a DOS path or, holding '/', a host path. The program gets exactly two
// arguments: its own path and the tail cut at 126 characters.
[[nodiscard]] ExecResult Exec(const std::string& program, const std::string& tail, Console console);

// The host file of `program` as Exec takes it: a DOS path, or a host path when it holds '/'.
std::string ProgramHostPath(const std::string& program);
// Whether `program`, as Exec takes it, names an existing file (that it can start or not).
bool ProgramExists(const std::string& program);

// Runs a host program with a whole argument vector (for the DOS tools), its standard
// streams inherited unless a descriptor is given (-1 keeps the parent's).
[[nodiscard]] ExecResult ExecHost(const std::string& hostPath, const std::vector<std::string>& argv,
                    int stdinFd = -1, int stdoutFd = -1, int stderrFd = -1);
// The same by an exec in place, for an interpreter that has nothing left to do once the
// program has ended and whose starter offered the handover (`handoverFd`,
// platform/host/handover.h): the program takes this process, with the standard streams
// given, and this call returns only when the exec failed, everything as it was before
// it. Where the handover cannot be made (no channel, a standard stream closed) it runs
// the program as ExecHost does.
[[nodiscard]] ExecResult ExecInPlace(const std::string& hostPath, const std::vector<std::string>& argv,
                                     int stdinFd, int stdoutFd, int stderrFd, int handoverFd);

}  // namespace dos
