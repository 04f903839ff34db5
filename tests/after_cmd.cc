// Runs a program (argv[1] onwards) on the terminal it was given, then writes one line of
// plain text saying how it ended: what a shell prompt would meet after it. Ctrl-C on the
// terminal reaches the program, not this one. With MORVEL_AFTER_TMUX naming a tmux
// server's socket, it then signals the channel "ended" and stays (the terminal as it is)
// until the channel "release" is signalled.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  signal(SIGINT, SIG_IGN);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[1], nullptr, &attr, argv + 1, environ) != 0) return 3;
  int status = 0;
  waitpid(pid, &status, 0);
  std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                        : "exit " + std::to_string(WEXITSTATUS(status));
  std::printf("AFTER MORVEL: %s\n", how.c_str());
  std::fflush(stdout);
  if (const char* socket = std::getenv("MORVEL_AFTER_TMUX")) {
    for (const char* step : {"-S", ""}) {
      std::vector<const char*> args = {"tmux", "-S", socket, "wait-for"};
      if (*step) args.push_back(step);
      args.push_back(*step ? "ended" : "release");
      args.push_back(nullptr);
      pid_t tmux = 0;
      if (posix_spawn(&tmux, "/usr/bin/tmux", nullptr, nullptr, const_cast<char**>(args.data()), environ) == 0)
        waitpid(tmux, nullptr, 0);
    }
  }
  return 0;
}
