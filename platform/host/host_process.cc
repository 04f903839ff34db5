#include "platform/host/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/host/dos_error.h"
#include "platform/host/write_limit.h"

extern char** environ;

namespace dos {

namespace {

// Starts the program in a new session (no controlling terminal) with its standard input
// and output on the descriptors given; answers the process id, or -1 with errno.
pid_t SpawnDetached(const std::string& hostPath, const std::vector<std::string>& argv, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, out, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int err = ::posix_spawn(&pid, hostPath.c_str(), &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    errno = err;
    return -1;
  }
  return pid;
}

// A descriptor that becomes readable when the child ends (-1 where the kernel has none).
int ProcessDescriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Waits for the program; while a write limit is set, asks it every 10 ms and ends the
// program's whole process group (its session) once the limit is reached. The pause
// between checks waits on the child's process descriptor, so a program that ends within
// it is reaped at once.
int WaitWatched(pid_t pid) {
  int status = 0;
  const bool watched = WriteLimitSet();
  const int pidfd = watched ? ProcessDescriptor(pid) : -1;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, watched ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (!watched || done < 0) continue;
    if (!WriteAllowed(0)) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    pollfd ended{pidfd, POLLIN, 0};
    ::poll(pidfd >= 0 ? &ended : nullptr, pidfd >= 0 ? 1 : 0, 10);
  }
  if (pidfd >= 0) ::close(pidfd);
  return status;
}

}  // namespace

ExecResult RunHostProgram(const std::string& hostPath, const std::vector<std::string>& argv,
                          const std::string& stdinPath, bool quiet) {
  ExecResult result;
  int in = ::open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  int out = quiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : 1;
  pid_t pid = in < 0 || out < 0 ? -1 : SpawnDetached(hostPath, argv, in, out);
  if (pid < 0) result.startError = ErrorFromErrno(errno);
  if (quiet && out >= 0) ::close(out);
  if (in >= 0) ::close(in);
  if (pid < 0) return result;
  result.status = StatusFromWait(WaitWatched(pid));
  return result;
}

namespace {

// An unnamed file under $TMPDIR (or /tmp) holding `data`, read from its start; -1 if none.
int UnnamedFile(const std::string& data, const std::string& dir) {
  const char* base = dir.empty() ? std::getenv("TMPDIR") : dir.c_str();
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/capture-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  ::unlink(pattern.c_str());
  const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  if (!written || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string ContentsOf(int fd) {
  std::string data;
  char buffer[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<size_t>(n));
  return data;
}

// Waits up to `seconds` for the process to end, on a descriptor of the process itself
// (no polling); past them, its session is killed. False when it had to be.
bool EndsWithin(pid_t pid, int seconds) {
  const int fd = ProcessDescriptor(pid);
  if (fd < 0) return true;  // a kernel without process descriptors: no limit
  pollfd ready{fd, POLLIN, 0};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool ended = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    int n = ::poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 3600000)));
    if (n > 0) ended = true;
    if (n > 0 || (n < 0 && errno != EINTR)) break;
  }
  ::close(fd);
  if (!ended) ::kill(-pid, SIGKILL);
  return ended;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CapturedRun RunCaptured(const CapturedCommand& command) {
  CapturedRun result;
  if (command.argv.empty()) return result;
  const int in = UnnamedFile(command.input, command.captureDir);
  const int out = UnnamedFile("", command.captureDir);
  const int err = command.joinErrors ? out : UnnamedFile("", command.captureDir);
  if (in >= 0 && out >= 0 && err >= 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (command.workDirFd >= 0) posix_spawn_file_actions_addfchdir_np(&actions, command.workDirFd);
    if (!command.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.workDir.c_str());
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // Made in the child alone (a dup2 onto itself clears close-on-exec there too), so a
    // program another thread starts meanwhile never gets it; every other descriptor goes.
    if (command.handDown >= 0) {
      posix_spawn_file_actions_adddup2(&actions, command.handDown, kHandedDown);
      posix_spawn_file_actions_addclosefrom_np(&actions, kHandedDown + 1);
    }
    std::vector<char*> args = Pointers(command.argv), envp = Pointers(command.environment);
    pid_t pid = 0;
    const char* file = command.program.empty() ? args[0] : command.program.c_str();
    char** env = command.environment.empty() ? environ : envp.data();
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (command.limitSeconds > 0) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    if (::posix_spawnp(&pid, file, &actions, &attr, args.data(), env) == 0) {
      if (command.limitSeconds > 0) result.timedOut = !EndsWithin(pid, command.limitSeconds);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      result.waitStatus = status;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    result.output = ContentsOf(out);
    if (!command.joinErrors) result.errors = ContentsOf(err);
  }
  for (int fd : {in, out, command.joinErrors ? -1 : err})
    if (fd >= 0) ::close(fd);
  return result;
}

}  // namespace dos
