// Processes as the small programs that tests put in place of a command interpreter or a
// scanner handle them: hand themselves over to another program, run one with a few
// limits and wait for it, end the program that started them, end by a signal.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/exec_status.h"

namespace dos {

// Replaces this process with the program at `path` given `argv`; returns only when that
// cannot be done.
void ReplaceProcess(const std::string& path, char** argv);

struct HostRun {
  HostRun(std::string program, std::vector<std::string> arguments)
      : path(std::move(program)), argv(std::move(arguments)) {}
  std::string path;               // the program, a host path
  std::vector<std::string> argv;  // its argument vector, argv[0] included
  std::string workDir;            // "": the current directory
  std::string stdinPath;          // "": this process's standard input
  std::string appendOutputTo;     // "": this process's output; else both streams appended there
  uint64_t fileSizeLimit = 0;     // 0: none; else the program and all it starts die by
                                  // SIGXFSZ when writing past so many bytes of a file
  bool interruptDefault = false;  // Ctrl-C ends the program even where this one ignores it
};

// Runs the program and waits for it; the status as dos::StatusFromWait gives it (a program
// that cannot be started ends with exit code 127).
[[nodiscard]] ExecResult RunAndWait(const HostRun& run);

// Gives SIGCHLD its default action back. A parent that ignored it hands that on across
// exec; then no child is kept for its exit status, every wait fails and a program that
// failed (an archiver, the scanner finding a virus) would read as one that succeeded.
// Every program that starts others calls this first.
void KeepChildStatus();
// Ctrl-C no longer ends this process (its children get the default back with
// interruptDefault).
void IgnoreInterrupt();
// Waits for signals for ever: only one that ends the process ends it.
[[noreturn]] void WaitForSignals();
// The process that started this one.
long ParentProcessId();
// Sends signal `number` to process `pid`.
void SignalProcess(long pid, int number);
constexpr int kKillSignal = 9;  // SIGKILL
// Ends this process by signal `number` (its default action restored first).
void EndBySignal(int number);

// Test seam: runs the program that the environment variable names, if any, with the one
// argument, and waits for it (the tests step in at a named moment of a run this way).
void RunTestHook(const char* variable, const std::string& argument);

// This process runs as root (the tests that mount file systems need it).
bool IsSuperUser();

}  // namespace dos
