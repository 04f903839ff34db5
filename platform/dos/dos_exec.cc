#include "platform/dos/dos_exec.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/handover.h"

extern char** environ;

namespace dos {

namespace {

int CheckProgram(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) return kAccessDenied;
  return 0;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The program started with this process's environment, and `extra` ("NAME=value") too
// when given.
ExecResult Spawn(const std::string& host, const std::vector<std::string>& args,
                 posix_spawn_file_actions_t* actions, pid_t* pid, const std::string& extra = "") {
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp;
  if (!extra.empty()) {
    for (char** e = environ; e && *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(extra.c_str()));
    envp.push_back(nullptr);
  }
  ExecResult result;
  int err = posix_spawn(pid, host.c_str(), actions, nullptr, argv.data(), extra.empty() ? environ : envp.data());
  if (err != 0) result.startError = ErrorFromErrno(err);
  return result;
}

uint16_t Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return StatusFromWait(status);
}

}  // namespace

std::string ProgramHostPath(const std::string& program) {
  return program.find('/') != std::string::npos ? program : ResolveHost(program);
}

ExecResult Exec(const std::string& program, const std::string& tail, Console console) {
  ExecResult result;
  if (program.empty()) {
    result.startError = kFileNotFound;
    return result;
  }
  std::string host = ProgramHostPath(program);
  result.startError = CheckProgram(host);
  if (result.startError) return result;
  if (CurrentChildConsole().beforeChild) CurrentChildConsole().beforeChild();

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (console == Console::Null) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else if (pipe2(pipeFds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  }
  // The interpreter may become the last program it runs; it says so on this channel.
  HandoverOffer handover = OfferHandover();
  if (handover.writeFd >= 0) posix_spawn_file_actions_adddup2(&actions, handover.writeFd, handover.writeFd);
  pid_t pid = 0;
  result = Spawn(host, {program, tail.substr(0, 126)}, &actions, &pid, HandoverEntry(handover));
  posix_spawn_file_actions_destroy(&actions);
  CloseOfferedEnd(handover);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (result.startError == 0 && pipeFds[0] >= 0) {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (CurrentChildConsole().show) CurrentChildConsole().show(std::string(buffer, static_cast<size_t>(n)));
    }
  }
  if (pipeFds[0] >= 0) close(pipeFds[0]);
  if (result.startError == 0) result.status = Wait(pid);
  // A program the interpreter handed its process to ended as the program did; the
  // interpreter would have passed that on as its own exit code.
  if (HandedOver(handover) && result.startError == 0) result.status = PassedOnExitCode(result.status);
  return result;
}

bool ProgramExists(const std::string& program) {
  if (program.empty()) return false;
  struct stat st;
  return stat(ProgramHostPath(program).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

ExecResult ExecHost(const std::string& hostPath, const std::vector<std::string>& argv,
                    int stdinFd, int stdoutFd, int stderrFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
  pid_t pid = 0;
  ExecResult result = Spawn(hostPath, argv, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  if (result.startError == 0) result.status = Wait(pid);
  return result;
}

ExecResult ExecInPlace(const std::string& hostPath, const std::vector<std::string>& argv,
                       int stdinFd, int stdoutFd, int stderrFd, int handoverFd) {
  const int given[3] = {stdinFd, stdoutFd, stderrFd};
  int kept[3] = {-1, -1, -1};
  bool ready = handoverFd >= 0, announced = false;
  for (int i = 0; i < 3 && ready; ++i) ready = (kept[i] = fcntl(i, F_DUPFD_CLOEXEC, 3)) >= 0;
  if (ready) ready = announced = AnnounceHandover(handoverFd);
  for (int i = 0; i < 3 && ready; ++i) ready = given[i] < 0 || dup2(given[i], i) == i;
  ExecResult result;
  if (ready) {
    std::vector<char*> args = Pointers(argv);
    execv(hostPath.c_str(), args.data());
    result.startError = ErrorFromErrno(errno);
  }
  for (int i = 0; i < 3; ++i)
    if (kept[i] >= 0) {
      dup2(kept[i], i);
      close(kept[i]);
    }
  if (announced) WithdrawHandover(handoverFd);
  return ready ? result : ExecHost(hostPath, argv, stdinFd, stdoutFd, stderrFd);
}

}  // namespace dos
