/*
 * Starts clamd for a test with a configuration written on the spot, and finds clamd processes
 * through /proc. Start writes the configuration, launches the daemon and pings it until it
 * answers, dies or runs out of time. The daemon handle filled there is what Kill and the
 * destructor stop. The /proc search doesn't use that handle, so it also finds daemons that a
 * tested program started itself.
 */
#include "tests/test_daemon.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "clamd/clamd_client.h"
#include "platform/host/host_socket.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, which the /proc scan relies on when a process
// ends between listing and reading.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

bool ClamdInstalled() { return fs::exists(kClamd); }

// Runs after Kill or a failed Start too, so StopDaemon has to accept a handle with nothing left to
// stop.
TestDaemon::~TestDaemon() { host::StopDaemon(&daemon, 5000); }

bool TestDaemon::Start(const std::string& where, const std::string& db, bool tcp, const std::string& extra,
                       std::string* error, bool await) {
  dir = where;
  fs::create_directories(dir);
  std::string config = "Foreground yes\nDatabaseDirectory " + db + "\n" + extra;
  clamd::Address target;
  if (tcp) {
    std::string port = std::to_string(host::FreeLoopbackPort());
    config += "TCPSocket " + port + "\nTCPAddr 127.0.0.1\n";
    address = "127.0.0.1:" + port;
  } else {
    address = dir + "/" + clamd::kSocketName;
    config += "LocalSocket " + address + "\n";
  }
  clamd::ParseAddress(address, &target);
  // The temporary stream is closed at the end of this statement, so the configuration is complete
  // on disk before clamd starts.
  std::ofstream(dir + "/" + clamd::kConfigName) << config;
  if (!host::StartDaemon({kClamd, "-c", dir + "/" + clamd::kConfigName}, dir, dir + "/" + clamd::kLogName,
                         &daemon, error))
    return false;
  if (!await) return true;
  // Polled while it loads; it holds its directory for as long as it lives.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(clamd::kStartLimitSeconds);
  while (!clamd::Ping(target, error)) {
    if (!host::DirectoryHeld(dir) || std::chrono::steady_clock::now() > end) {
      *error += "\n" + Slurp(dir + "/" + clamd::kLogName);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void TestDaemon::Kill() { host::StopDaemon(&daemon, 0); }

std::vector<int> ClamdsBelow(const std::string& dir) {
  std::vector<int> found;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::string pid = it->path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = Slurp(it->path() / "stat");
    // The process name in parentheses may itself contain one, so the last one marks where the
    // state letter follows.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.compare(close, 4, ") Z ") == 0) continue;
    std::string cmdline = Slurp(it->path() / "cmdline");
    std::vector<std::string> args;
    std::istringstream parts(cmdline);
    for (std::string arg; std::getline(parts, arg, '\0');) args.push_back(arg);
    if (args.empty() || fs::path(args[0]).filename() != "clamd") continue;
    // The added slash keeps /tmp/a from matching /tmp/ab, so pass `dir` without a trailing slash.
    for (auto& arg : args)
      if (arg.rfind(dir + "/", 0) == 0) {
        found.push_back(std::stoi(pid));
        break;
      }
  }
  return found;
}

bool NoClamdBelow(const std::string& dir) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ClamdsBelow(dir).empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace e2e
