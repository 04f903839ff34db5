// SCAN over ClamAV, through its daemon or clamscan: 0 clean, 1 virus found, 2 failure.
#include <filesystem>
#include <system_error>

#include "clamd/clamd_client.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/programs.h"
#include "platform/dos_env.h"
#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace dosbin {

// scan path[\*.*]... [switches]: every switch is accepted and changes nothing.
int ScanMain(const CommandLine& line) {
  if (line.words.empty()) {
    Say("scan: no path to scan");
    return 2;
  }
  clamd::Address daemon;
  std::string error;
  clamd::Route route = clamd::ChooseDaemon(&daemon, &error);
  if (route == clamd::Route::Invalid) {
    Say("scan: " + error);
    return 2;
  }
  if (route == clamd::Route::Clamscan && FindProgram("clamscan").empty()) {
    Say("scan: clamscan is not installed");
    return 2;
  }
  std::vector<std::string> targets;
  for (auto& word : line.words) {
    size_t cut = word.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "" : word.substr(0, cut + 1);
    std::string last = cut == std::string::npos ? word : word.substr(cut + 1);
    if (last.find_first_of("*?") == std::string::npos) {
      std::string host = HostPath(word);
      if (!Exists(host)) {
        Say("scan: no such file or directory: " + word);
        return 2;
      }
      targets.push_back(host);
      continue;
    }
    std::string hostDir = HostPath(dir.empty() ? "." : dir);
    if (!IsDirectory(hostDir)) {
      Say("scan: no such directory: " + dir);
      return 2;
    }
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (last == "*.*" || last == "*" || dos::MatchesPattern(name, last)) targets.push_back(it->path().string());
    }
    if (ec) {
      Say("scan: cannot read " + dir + ": " + ec.message());
      return 2;
    }
  }
  if (targets.empty()) {
    Say("scan: nothing to scan");
    return 0;
  }
  if (route == clamd::Route::Daemon) {
    if (!clamd::AwaitDaemon(daemon, &error)) {
      Say("scan: " + error);
      return 2;
    }
    return clamd::ScanPaths(daemon, targets, Say);
  }
  std::vector<std::string> args{"-r", "--stdout", "--follow-dir-symlinks=0", "--follow-file-symlinks=0"};
  bool found = false;
  std::string db = dos::GetEnv("MORVEL_SCAN_DB", &found);
  if (found && !db.empty()) {
    std::string host = db.find('/') != std::string::npos ? db : HostPath(db);
    args.insert(args.end(), {"-d", host});
  }
  args.push_back("--");
  args.insert(args.end(), targets.begin(), targets.end());
  int rc = RunProgram("clamscan", args, CurrentHostDir());
  if (rc == 0) return 0;
  if (rc == 1) return 1;
  Say("scan: clamscan failed (exit " + std::to_string(rc) + ")");
  return 2;
}

}  // namespace dosbin
