#include "platform/host/host_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace host {

namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// Moves a descriptor above the standard ones and 3, so that the child can put each where
// it belongs without one overwriting another.
int High(int fd) {
  if (fd < 0) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return moved;
}

void CloseAll(std::initializer_list<int> fds) {
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void BecomeDaemon(pid_t parent, int null, int output, int lock, char* const* argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent ended before the request was in place
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(sig, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (dup2(null, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0 || dup2(lock, 3) < 0) _exit(127);
  close_range(4, ~0U, 0);
  if (chdir("/") != 0) _exit(127);  // it keeps no directory of the caller's busy
  execv(argv[0], argv);
  _exit(127);
}

}  // namespace

bool MakePrivateDir(const std::string& prefix, std::string* dir, std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) {
    *error = Reason("cannot make " + pattern);
    return false;
  }
  *dir = pattern;
  return true;
}

bool StartDaemon(const std::vector<std::string>& argv, const std::string& holdDir,
                 const std::string& outputPath, Daemon* daemon, std::string* error) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int null = High(open("/dev/null", O_RDONLY | O_CLOEXEC));
  int output = High(open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  int lock = High(open(holdDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  bool ready = null >= 0 && output >= 0 && lock >= 0;
  if (!ready) *error = Reason("cannot prepare " + argv[0]);
  if (ready && flock(lock, LOCK_EX | LOCK_NB) != 0) {
    *error = Reason("cannot lock " + holdDir);
    ready = false;
  }
  pid_t parent = getpid();
  pid_t pid = ready ? fork() : -1;
  if (pid == 0) BecomeDaemon(parent, null, output, lock, args.data());
  if (ready && pid < 0) *error = Reason("cannot start " + argv[0]);
  CloseAll({null, output, lock});  // the lock stays with the child alone
  if (pid < 0) return false;
  daemon->pid = pid;
  return true;
}

void StopDaemon(Daemon* daemon, int graceMs) {
  if (daemon->pid < 0) return;
  pid_t pid = daemon->pid;
  daemon->pid = -1;
  // No grace: killed at once, as a crash would end it (it removes nothing of its own).
  if (graceMs > 0) kill(pid, SIGTERM);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool DirectoryHeld(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace host
