// A command interpreter for tests: on its first call, while the Morvel that started it
// is at work, it runs the program MORVEL_SECOND_RUN once in each directory that
// MORVEL_SECOND_DIRS lists (':' between them), and appends to MORVEL_SECOND_LOG, for
// each, what the run wrote and then "exit <code>". Then, and on every later call, it
// hands the tail to the real interpreter MORVEL_SECOND_NEXT.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void RunIn(const std::string& program, const std::string& dir, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ofstream(log, std::ios::app) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n";
}

}  // namespace

int main(int, char** argv) {
  std::string program = Env("MORVEL_SECOND_RUN");
  if (!program.empty()) {
    unsetenv("MORVEL_SECOND_RUN");  // the second runs' own commands only go on
    std::istringstream dirs(Env("MORVEL_SECOND_DIRS"));
    for (std::string dir; std::getline(dirs, dir, ':');) RunIn(program, dir, Env("MORVEL_SECOND_LOG"));
  }
  std::string next = Env("MORVEL_SECOND_NEXT");
  execv(next.c_str(), argv);
  return 127;
}
