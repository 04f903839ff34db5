// A command interpreter for tests: on its first call, while the Morvel that started it
// is at work, it runs the program MORVEL_SECOND_RUN once in each directory that
// MORVEL_SECOND_DIRS lists (':' between them), and appends to MORVEL_SECOND_LOG, for
// each, what the run wrote and then "exit <code>". Then, and on every later call, it
// hands the tail to the real interpreter MORVEL_SECOND_NEXT.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/host_env.h"
#include "platform/host/process_control.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void RunIn(const std::string& program, const std::string& dir, const std::string& log) {
  dos::HostRun run(program, {program});
  run.workDir = dir;
  run.stdinPath = "/dev/null";
  run.appendOutputTo = log;
  const dos::ExecResult ended = dos::RunAndWait(run);
  const bool exited = ended.startError == 0 && (ended.status >> 8) == 0;
  std::ofstream(log, std::ios::app) << "exit " << (exited ? ended.status & 0xFF : -1) << "\n";
}

}  // namespace

int main(int, char** argv) {
  std::string program = Env("MORVEL_SECOND_RUN");
  if (!program.empty()) {
    dos::SetEnv("MORVEL_SECOND_RUN", "");  // the second runs' own commands only go on
    std::istringstream dirs(Env("MORVEL_SECOND_DIRS"));
    for (std::string dir; std::getline(dirs, dir, ':');) RunIn(program, dir, Env("MORVEL_SECOND_LOG"));
  }
  dos::ReplaceProcess(Env("MORVEL_SECOND_NEXT"), argv);
  return 127;
}
