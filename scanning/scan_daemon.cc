#include "scanning/scan_daemon.h"

#include <sstream>
#include <string>

#include "clamd/clamd_client.h"
#include "clamd/scan_limits.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"
#include "platform/host/held_dir.h"
#include "platform/host/host_daemon.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_env.h"
#include "platform/host/host_file.h"
#include "platform/host/host_socket.h"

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
  std::string host = dos::AbsoluteHostPath(db.find('/') != std::string::npos ? db : dos::ResolveHost(db));
  if (host.empty()) return false;
  if (dos::IsHostDirectory(host)) {
    *databaseDir = host;
    return true;
  }
  if (!dos::IsHostRegularFile(host)) return false;
  std::string linked = dir + "/db";
  *databaseDir = linked;
  return dos::MakeHostDir(linked) && dos::MakeHostLink(host, linked + "/" + host.substr(host.rfind('/') + 1));
}

// clamd's own thread pool (10) serves one scan of up to eight files at a time; `jobs`
// scans get one thread each beyond that, and room in the queue for all their files.
bool WriteConfig(const std::string& path, const std::string& socket, const std::string& databaseDir, int jobs) {
  std::ostringstream out;
  out << "Foreground yes\nLocalSocket " << socket << "\nLocalSocketMode 600\n";
  for (const clamd::ScanLimit& limit : clamd::kScanLimits) out << limit.option << " " << limit.value << "\n";
  if (jobs > 1) out << "MaxThreads " << 10 + jobs << "\nMaxQueue " << 100 + 8 * jobs << "\n";
  if (!databaseDir.empty()) out << "DatabaseDirectory " << databaseDir << "\n";
  std::string error;
  return dos::WriteHostFileWhole(path, out.str(), &error);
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
  for (auto& dir : dirs) {
    std::string base = dir.empty() ? "." : dir;
    std::string candidate = dos::AbsoluteHostPath(base.back() == '/' ? base + name : base + "/" + name);
    if (!candidate.empty() && dos::IsHostExecutable(candidate)) return candidate;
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
  if (!Own.dir.empty()) dos::RemoveHostTree(Own.dir);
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
  dos::RemoveHostTree(Own.dir);
  Own = RunDaemon{};
  dos::SetEnv("MORVEL_CLAMD", "");
}

}  // namespace morvel
