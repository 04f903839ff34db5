#include "scanning/scan_daemon.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "clamd/clamd_client.h"
#include "clamd/scan_limits.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"
#include "platform/host/host_daemon.h"
#include "platform/host/host_env.h"
#include "platform/host/host_socket.h"

namespace fs = std::filesystem;

namespace morvel {

namespace {

constexpr int kLastLines = 4;

struct RunDaemon {
  host::Daemon daemon;
  std::string dir;
  bool logged = false;  // its last words are in the log
};
RunDaemon Own;

// The database that the stand-in would give clamscan: clamd's own (""), the directory
// MORVEL_SCAN_DB names, or for a single file a directory of the run's that links to it.
// False when MORVEL_SCAN_DB names nothing: clamscan then says so for every scan.
bool DatabaseDirectory(const std::string& dir, std::string* databaseDir) {
  std::string db = dos::GetEnv("MORVEL_SCAN_DB");
  databaseDir->clear();
  if (db.empty()) return true;
  std::error_code ec;
  fs::path host = fs::absolute(db.find('/') != std::string::npos ? db : dos::ResolveHost(db), ec);
  if (ec) return false;
  if (fs::is_directory(host, ec)) {
    *databaseDir = host.string();
    return true;
  }
  if (!fs::is_regular_file(host, ec)) return false;
  fs::path linked = fs::path(dir) / "db";
  fs::create_directory(linked, ec);
  if (!ec) fs::create_symlink(host, linked / host.filename(), ec);
  *databaseDir = linked.string();
  return !ec;
}

// clamd's own thread pool (10) serves one scan of up to eight files at a time; `jobs`
// scans get one thread each beyond that, and room in the queue for all their files.
bool WriteConfig(const std::string& path, const std::string& socket, const std::string& databaseDir, int jobs) {
  std::ofstream out(path);
  out << "Foreground yes\nLocalSocket " << socket << "\nLocalSocketMode 600\n";
  for (const clamd::ScanLimit& limit : clamd::kScanLimits) out << limit.option << " " << limit.value << "\n";
  if (jobs > 1) out << "MaxThreads " << 10 + jobs << "\nMaxQueue " << 100 + 8 * jobs << "\n";
  if (!databaseDir.empty()) out << "DatabaseDirectory " << databaseDir << "\n";
  out.close();
  return !out.fail();
}

bool Start(const std::string& program, int jobs) {
  std::string error, databaseDir;
  if (!host::MakePrivateDir("morvel-clamd-", &Own.dir, &error)) return false;
  std::string socket = Own.dir + "/" + clamd::kSocketName;
  std::string config = Own.dir + "/" + clamd::kConfigName;
  if (socket.size() > host::kMaxSocketPath || !DatabaseDirectory(Own.dir, &databaseDir) ||
      !WriteConfig(config, socket, databaseDir, jobs))
    return false;
  return host::StartDaemon({program, "-c", config}, Own.dir, Own.dir + "/" + clamd::kLogName, &Own.daemon, &error);
}

}  // namespace

std::string HostProgram(const std::string& name) {
  std::vector<std::string> dirs = dos::HostPathDirs();
  dirs.push_back("/usr/sbin");
  std::error_code ec;
  for (auto& dir : dirs) {
    fs::path candidate = fs::absolute(fs::path(dir.empty() ? "." : dir) / name, ec);
    if (!ec && dos::IsHostExecutable(candidate.string())) return candidate.string();
  }
  return "";
}

void StartScanDaemon(int filesToWalk, int jobs) {
  if (Own.daemon.pid >= 0 || filesToWalk < 2 || !dos::GetEnv("MORVEL_CLAMD").empty()) return;
  clamd::Address system;
  std::string ignored;
  if (clamd::ChooseDaemon(&system, &ignored) == clamd::Route::Daemon) return;
  std::string program = HostProgram("clamd");
  if (program.empty()) return;
  if (Start(program, jobs)) {
    dos::SetEnv("MORVEL_CLAMD", Own.dir + "/" + clamd::kSocketName);
    return;
  }
  std::error_code ec;
  if (!Own.dir.empty()) fs::remove_all(Own.dir, ec);
  Own = RunDaemon{};
}

std::string OwnDaemonLog() {
  if (Own.daemon.pid < 0 || host::DirectoryHeld(Own.dir) || Own.logged) return "";
  Own.logged = true;
  return clamd::LastLogLines(Own.dir, kLastLines);
}

void StopScanDaemon() {
  if (Own.daemon.pid < 0) return;
  host::StopDaemon(&Own.daemon, 5000);
  std::error_code ec;
  fs::remove_all(Own.dir, ec);
  Own = RunDaemon{};
  dos::SetEnv("MORVEL_CLAMD", "");
}

}  // namespace morvel
