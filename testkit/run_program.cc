#include "testkit/run_program.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/host/host_env.h"
#include "platform/host/host_process.h"
#include "platform/host/letters.h"

namespace testkit {

namespace {

// What the programs under test would otherwise pick up from the shell that runs the tests:
// taken before the test starts, so that what a test sets itself is not mistaken for it.
bool Scrubbed(const std::string& name) {
  const std::string upper = dos::UpperCase(name);
  return upper == "COMSPEC" || upper.rfind("MORVEL_", 0) == 0 || upper == "SCAN" || upper == "SCANPAR";
}

std::set<std::string> ShellSettings() {
  std::set<std::string> entries;
  for (const std::string& entry : dos::Environment())
    if (Scrubbed(entry.substr(0, entry.find('=')))) entries.insert(entry);
  return entries;
}

const std::set<std::string> kShellSettings = ShellSettings();

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env) {
  std::vector<std::string> entries;
  for (const std::string& entry : dos::Environment()) {
    const std::string name = entry.substr(0, entry.find('='));
    if (!kShellSettings.count(entry) && !env.count(name)) entries.push_back(entry);
  }
  for (auto& [name, value] : env)
    if (value != kUnset) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

Result RunProgram(const Command& c) {
  dos::CapturedCommand command{c.argv, c.program, c.cwd, EnvironmentWith(c.env), c.input,
                               c.streams == Streams::kJoined, 0, ""};
  dos::CapturedRun run = dos::RunCaptured(command);
  return {run.exitCode, run.output, run.errors};
}

Result RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::map<std::string, std::string>& env, const std::string& input, Streams streams) {
  return RunProgram(Command{argv, "", cwd, env, input, streams});
}

void MustRun(const std::vector<std::string>& argv, const std::string& cwd,
             const std::map<std::string, std::string>& env, const std::string& input) {
  Result r = RunProgram(argv, cwd, env, input);
  ASSERT_EQ(r.exitCode, 0) << argv[0] << " failed:\n" << r.output;
}

}  // namespace testkit
