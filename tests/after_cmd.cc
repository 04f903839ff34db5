// Runs a program (argv[1] onwards) on the terminal it was given, then writes one line of
// plain text saying how it ended: what a shell prompt would meet after it. Ctrl-C on the
// terminal reaches the program, not this one. With MORVEL_AFTER_TMUX naming a tmux
// server's socket, it then signals the channel "ended" and stays (the terminal as it is)
// until the channel "release" is signalled.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/process_control.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  dos::IgnoreInterrupt();
  dos::HostRun program(argv[1], std::vector<std::string>(argv + 1, argv + argc));
  program.interruptDefault = true;
  const dos::ExecResult ended = dos::RunAndWait(program);
  if (ended.startError != 0) return 3;
  const int code = ended.status & 0xFF;
  std::string how = (ended.status >> 8) ? "signal " + std::to_string(code) : "exit " + std::to_string(code);
  std::printf("AFTER MORVEL: %s\n", how.c_str());
  std::fflush(stdout);
  if (const char* socket = std::getenv("MORVEL_AFTER_TMUX")) {
    for (const char* step : {"-S", ""}) {
      std::vector<std::string> args = {"tmux", "-S", socket, "wait-for"};
      if (*step) args.push_back(step);
      args.push_back(*step ? "ended" : "release");
      // The test waits on its own side: a tmux that fails here shows there.
      static_cast<void>(dos::RunAndWait(dos::HostRun("/usr/bin/tmux", args)));
    }
  }
  return 0;
}
