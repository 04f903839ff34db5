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
// With MORVEL_KILL_ONLY set, only the calls whose tail holds that text are counted.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/process_control.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Morvel with SIGKILL, unless MORVEL_KILL_PID and MORVEL_KILL_SIGNAL say otherwise.
void KillTarget() {
  std::string pid = Env("MORVEL_KILL_PID"), sig = Env("MORVEL_KILL_SIGNAL");
  dos::SignalProcess(pid.empty() ? dos::ParentProcessId() : std::atol(pid.c_str()),
                     sig.empty() ? dos::kKillSignal : std::atoi(sig.c_str()));
}

}  // namespace

int main(int argc, char** argv) {
  std::string counter = Env("MORVEL_KILL_COUNTER");
  std::string next = Env("MORVEL_KILL_NEXT");
  std::string only = Env("MORVEL_KILL_ONLY");
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(argv[i]) + " ";
  if (!only.empty() && tail.find(only) == std::string::npos) {
    dos::ReplaceProcess(next, argv);
    return 127;
  }
  long call = 0;
  {
    std::ifstream in(counter);
    in >> call;
  }
  ++call;
  std::ofstream(counter, std::ios::trunc) << call << "\n";
  bool now = call == std::atol(Env("MORVEL_KILL_AT").c_str());
  std::string how = Env("MORVEL_KILL_HOW");
  if (now && how == "block") {
    const std::string socket = Env("MORVEL_KILL_TMUX");
    // The test waits on its own side: a tmux that fails here shows there.
    static_cast<void>(
        dos::RunAndWait(dos::HostRun("/usr/bin/tmux", {"tmux", "-S", socket, "wait-for", "-S", "blocked"})));
    dos::WaitForSignals();
  }
  if (now && how == "before") {
    KillTarget();
    return 0;
  }
  if (now && (how == "after" || how == "midwrite")) {
    // Morvel is killed once the work has ended, so that nothing of it goes on afterwards.
    dos::HostRun work(next, std::vector<std::string>(argv, argv + argc));
    if (how == "midwrite") work.fileSizeLimit = std::strtoull(Env("MORVEL_KILL_FSIZE").c_str(), nullptr, 10);
    const dos::ExecResult ended = dos::RunAndWait(work);
    KillTarget();
    return ended.startError == 0 && (ended.status >> 8) == 0 ? ended.status & 0xFF : 1;
  }
  dos::ReplaceProcess(next, argv);
  return 127;
}
