#include "platform/host_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dos {

ExecResult RunHostProgram(const std::string& hostPath, const std::vector<std::string>& argv,
                          const std::string& stdinPath, bool quiet) {
  int in = stdinPath.empty() ? -1 : ::open(stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (!stdinPath.empty() && in < 0) {
    ExecResult failed;
    failed.startError = errno;
    return failed;
  }
  int nul = quiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  ExecResult result = ExecHost(hostPath, argv, in, nul, nul >= 0 ? nul : 1);
  if (nul >= 0) ::close(nul);
  if (in >= 0) ::close(in);
  return result;
}

namespace {

// An unnamed file under $TMPDIR (or /tmp) holding `data`, read from its start; -1 if none.
int UnnamedFile(const std::string& data) {
  const char* base = std::getenv("TMPDIR");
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
  const int in = UnnamedFile(command.input);
  const int out = UnnamedFile("");
  const int err = command.joinErrors ? out : UnnamedFile("");
  if (in >= 0 && out >= 0 && err >= 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    if (!command.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.workDir.c_str());
    std::vector<char*> args = Pointers(command.argv), envp = Pointers(command.environment);
    pid_t pid = 0;
    const char* file = command.program.empty() ? args[0] : command.program.c_str();
    if (::posix_spawnp(&pid, file, &actions, nullptr, args.data(), envp.data()) == 0) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.output = ContentsOf(out);
    if (!command.joinErrors) result.errors = ContentsOf(err);
  }
  for (int fd : {in, out, command.joinErrors ? -1 : err})
    if (fd >= 0) ::close(fd);
  return result;
}

}  // namespace dos
