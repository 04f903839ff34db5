#include "dosbin/host_program.h"

#include <iostream>

#include "platform/dos/dos_host.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_process.h"

namespace dosbin {

void Say(const std::string& text) { std::cout << text << '\n' << std::flush; }

std::string FindProgram(const std::string& name) {
  for (const std::string& dir : dos::HostPathDirs()) {
    std::string candidate = dos::JoinHostPath(dir, name);
    if (dos::IsHostExecutable(candidate)) return dos::AbsoluteHostPath(candidate);
  }
  return "";
}

int RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& stdinPath, bool quiet) {
  std::string host = FindProgram(name);
  if (host.empty()) {
    Say(name + " is not installed");
    return -1;
  }
  std::vector<std::string> argv{name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string old = dos::AbsoluteHostPath(""), reason;
  if (!dos::ChangeHostDir(cwd, &reason)) {
    Say("cannot enter " + cwd + ": " + reason);
    return -1;
  }
  std::cout.flush();
  dos::ExecResult result = dos::RunHostProgram(host, argv, stdinPath, quiet);
  // A directory gone meanwhile cannot be entered again: the stand-in stays where the
  // program ran.
  static_cast<void>(dos::ChangeHostDir(old, &reason));
  if (result.startError) {
    Say("cannot start " + host);
    return -1;
  }
  if (result.status & 0xFF00) return -2;
  return result.status & 0xFF;
}

}  // namespace dosbin
