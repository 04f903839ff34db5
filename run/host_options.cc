#include "run/host_options.h"

#include <cstring>

#include "ground/state.h"
#include "platform/dos/dos_host.h"
#include "platform/host/host_env.h"
#include "platform/host/host_process.h"

namespace morvel {

namespace {

struct Engine {
  const char* program;
  std::vector<std::string> argv;  // what makes it say its version on its first line
};

// The engine in the first directory of PATH that holds it; a relative entry (the current
// directory, which may be a file area) is passed over, so no upload answers for an engine.
std::string EnginePath(const std::string& program) {
  for (const std::string& dir : dos::HostPathDirs()) {
    std::string path = dir + "/" + program;
    if (!dir.empty() && dir[0] == '/' && dos::IsHostExecutable(path)) return path;
  }
  return "";
}

// The first line the engine prints, up to where its version ends; "" when it is missing.
std::string EngineVersion(const Engine& engine) {
  dos::CapturedCommand command;
  command.argv = engine.argv;
  command.program = EnginePath(engine.program);
  if (command.program.empty()) return "";
  command.joinErrors = true;
  dos::CapturedRun run = dos::RunCaptured(command);
  if (run.exitCode < 0) return "";
  std::string line = run.output.substr(0, run.output.find('\n'));
  for (const char* end : {",", "/", " of ", " command line", "\r"})
    if (size_t at = line.find(end); at != std::string::npos) line.resize(at);
  size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace

HostOptions ReadHostOptions(int argc, char** argv) {
  HostOptions options;
  const char kSummary[] = "--summary=";
  options.summaryPath = dos::GetEnv("MORVEL_SUMMARY");
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (i > 0 && (arg == "--version" || arg == "-V")) options.version = true;
    else if (i > 0 && (arg == "--dry-run" || arg == "-n")) options.dryRun = true;
    else if (i > 0 && arg.rfind(kSummary, 0) == 0) options.summaryPath = arg.substr(strlen(kSummary));
    else options.rest.push_back(argv[i]);
  }
  return options;
}

std::string VersionLine() {
  const Engine engines[] = {
      {"clamscan", {"clamscan", "--version"}},
      {"unzip", {"unzip", "-v"}},
      {"arj", {"arj", "-?"}},
      {"lha", {"lha"}},
  };
  std::string line = "morvel " + ProgramVersionText() + " (engines:";
  const char* separator = " ";
  for (const Engine& engine : engines) {
    std::string version = EngineVersion(engine);
    line += separator + (version.empty() ? std::string(engine.program) + " not found" : version);
    separator = ", ";
  }
  return line + ")";
}

}  // namespace morvel
