// A command interpreter for crash tests. Named by COMSPEC, it counts its calls in the
// file MORVEL_KILL_COUNTER and hands every tail to the real interpreter MORVEL_KILL_NEXT,
// except that on call number MORVEL_KILL_AT it kills the Morvel that started it with
// SIGKILL, at the point MORVEL_KILL_HOW names:
//   before    before any work of the call is done (nothing of it happens);
//   after     once the real interpreter has done the whole call;
//   midwrite  and the real interpreter, with everything it starts, is itself killed by
//             SIGXFSZ as soon as it writes beyond MORVEL_KILL_FSIZE bytes of a file: a
//             copy, a pack or an unpack dies half way through its output.
// With MORVEL_KILL_HOW "block" it kills nothing: call N signals the tmux wait-for channel
// "blocked" on the server of socket MORVEL_KILL_TMUX, then waits for a signal (the
// operator's Ctrl-C) without doing its work. MORVEL_KILL_SIGNAL gives another signal
// than SIGKILL (a number), MORVEL_KILL_PID another process to send it to than Morvel.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string counter = Env("MORVEL_KILL_COUNTER");
  std::string next = Env("MORVEL_KILL_NEXT");
  long call = 0;
  {
    std::ifstream in(counter);
    in >> call;
  }
  ++call;
  std::ofstream(counter, std::ios::trunc) << call << "\n";
  bool now = call == std::atol(Env("MORVEL_KILL_AT").c_str());
  std::string how = Env("MORVEL_KILL_HOW");
  pid_t target = Env("MORVEL_KILL_PID").empty() ? getppid() : std::atoi(Env("MORVEL_KILL_PID").c_str());
  int sig = Env("MORVEL_KILL_SIGNAL").empty() ? SIGKILL : std::atoi(Env("MORVEL_KILL_SIGNAL").c_str());
  if (now && how == "block") {
    std::string socket = Env("MORVEL_KILL_TMUX");
    const char* args[] = {"tmux", "-S", socket.c_str(), "wait-for", "-S", "blocked", nullptr};
    pid_t tmux = 0;
    if (posix_spawn(&tmux, "/usr/bin/tmux", nullptr, nullptr, const_cast<char**>(args), environ) == 0)
      waitpid(tmux, nullptr, 0);
    for (;;) pause();
  }
  if (now && how == "before") {
    kill(target, sig);
    return 0;
  }
  if (now && (how == "after" || how == "midwrite")) {
    // Morvel is killed once the work has ended, so that nothing of it goes on afterwards.
    pid_t child = fork();
    if (child == 0) {
      if (how == "midwrite") {
        rlim_t limit = static_cast<rlim_t>(std::atoll(Env("MORVEL_KILL_FSIZE").c_str()));
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
      }
      execv(next.c_str(), argv);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    kill(target, sig);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  }
  (void)argc;
  execv(next.c_str(), argv);
  return 127;
}
