#include "testkit/run_program.h"

#include <gtest/gtest.h>

#include "platform/dos_host.h"
#include "platform/dos_path.h"
#include "platform/host_process.h"

namespace testkit {

namespace {

// What the programs under test would otherwise pick up from the shell that runs the tests.
bool Scrubbed(const std::string& name) {
  const std::string upper = dos::UpperCase(name);
  return upper == "COMSPEC" || upper.rfind("MORVEL_", 0) == 0 || upper == "SCAN" || upper == "SCANPAR";
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env) {
  std::vector<std::string> entries;
  for (const std::string& entry : dos::Environment()) {
    const std::string name = entry.substr(0, entry.find('='));
    if (!Scrubbed(name) && !env.count(name)) entries.push_back(entry);
  }
  for (auto& [name, value] : env)
    if (value != kUnset) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

Result RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::map<std::string, std::string>& env, const std::string& input, Streams streams) {
  dos::CapturedCommand command{argv, cwd, EnvironmentWith(env), input, streams == Streams::kJoined};
  dos::CapturedRun run = dos::RunCaptured(command);
  return {run.exitCode, run.output, run.errors};
}

void MustRun(const std::vector<std::string>& argv, const std::string& cwd,
             const std::map<std::string, std::string>& env, const std::string& input) {
  Result r = RunProgram(argv, cwd, env, input);
  ASSERT_EQ(r.exitCode, 0) << argv[0] << " failed:\n" << r.output;
}

}  // namespace testkit
