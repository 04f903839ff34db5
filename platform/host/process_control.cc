/*
 * Starts host programs by fork and execv, waits for them and reports how they ended, and wraps a
 * few signal and process calls. RunAndWait builds the argument array before the fork; StartChild
 * then applies the settings of the HostRun in the child.
 */
#include "platform/host/process_control.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dos {

void ReplaceProcess(const std::string& path, char** argv) { ::execv(path.c_str(), argv); }

namespace {

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(const HostRun& run, char** argv) {
  // An ignored signal stays ignored across execv, so after IgnoreInterrupt the program would not
  // be ended by Ctrl-C.
  if (run.interruptDefault) ::signal(SIGINT, SIG_DFL);
  if (run.fileSizeLimit > 0) {
    rlimit limit{static_cast<rlim_t>(run.fileSizeLimit), static_cast<rlim_t>(run.fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (!run.stdinPath.empty()) {
    const int in = ::open(run.stdinPath.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0) ::_exit(127);
  }
  if (!run.appendOutputTo.empty()) {
    const int out = ::open(run.appendOutputTo.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
  }
  // Done after the redirections, so a relative stdinPath or appendOutputTo is taken from the
  // parent's directory, but a relative program path from workDir.
  if (!run.workDir.empty() && ::chdir(run.workDir.c_str()) != 0) ::_exit(127);
  ::execv(run.path.c_str(), argv);
  ::_exit(127);
}

}  // namespace

ExecResult RunAndWait(const HostRun& run) {
  std::vector<char*> argv;
  for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ExecResult result;
  const pid_t pid = ::fork();
  if (pid == 0) StartChild(run, argv.data());
  if (pid < 0) {
    // Only a failed fork lands here; a program that cannot be executed ends the child with exit
    // code 127.
    result.startError = errno;
    return result;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = StatusFromWait(status);
  return result;
}

// While SIGCHLD is ignored the kernel drops a child's status: waitpid fails with ECHILD, and the 0
// left in RunAndWait's status would read as success.
void KeepChildStatus() { ::signal(SIGCHLD, SIG_DFL); }

void IgnoreInterrupt() { ::signal(SIGINT, SIG_IGN); }

void WaitForSignals() {
  for (;;) ::pause();
}

long ParentProcessId() { return ::getppid(); }

void SignalProcess(long pid, int number) { ::kill(static_cast<pid_t>(pid), number); }

void EndBySignal(int number) {
  ::signal(number, SIG_DFL);
  ::raise(number);
}

void RunTestHook(const char* variable, const std::string& argument) {
  const char* program = std::getenv(variable);
  // The test looks at what its program did; how it ended is no business of the run.
  if (program && *program) static_cast<void>(RunAndWait(HostRun(program, {program, argument})));
}

bool IsSuperUser() { return ::geteuid() == 0; }

}  // namespace dos
