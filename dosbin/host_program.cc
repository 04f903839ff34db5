#include "dosbin/host_program.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/dos/dos_host.h"
#include "platform/host/host_process.h"

namespace fs = std::filesystem;

namespace dosbin {

void Say(const std::string& text) { std::cout << text << '\n' << std::flush; }

std::string FindProgram(const std::string& name) {
  for (const std::string& dir : dos::HostPathDirs()) {
    fs::path candidate = fs::path(dir) / name;
    if (dos::IsHostExecutable(candidate)) return fs::absolute(candidate).string();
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
  std::error_code ec;
  fs::path old = fs::current_path(ec);
  fs::current_path(cwd, ec);
  if (ec) {
    Say("cannot enter " + cwd + ": " + ec.message());
    return -1;
  }
  std::cout.flush();
  dos::ExecResult result = dos::RunHostProgram(host, argv, stdinPath, quiet);
  fs::current_path(old, ec);
  if (result.startError) {
    Say("cannot start " + host);
    return -1;
  }
  if (result.status & 0xFF00) return -2;
  return result.status & 0xFF;
}

}  // namespace dosbin
