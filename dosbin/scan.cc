// SCAN over ClamAV, through its daemon or clamscan: 0 clean, 1 virus found, 2 failure.
#include <sstream>

#include "clamd/clamd_client.h"
#include "clamd/scan_limits.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/programs.h"
#include "platform/dos/dos_path.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_env.h"
#include "platform/host/host_process.h"
#include "platform/host/host_tree.h"
#include "platform/host/inherited_notes.h"

namespace dosbin {

namespace {

// What the scan says goes to standard output and, for the program that ran it, to the
// notes MORVEL_SCAN_REPORT names: there each path is told from the directory scanned,
// as a member of the archive that was unpacked into it. A path through the work
// directory's descriptor is told by the directory's name.
struct Sayer {
  std::vector<std::string> dirs;  // host directories scanned (by name), with their '/'
  void operator()(const std::string& said) const {
    bool mine = said.rfind("scan: ", 0) == 0;
    std::string note = dos::NamedForm(mine ? said.substr(6) : said);
    std::string line = (mine ? "scan: " : "") + note;
    Say(line);
    for (const std::string& dir : dirs)
      if (note.rfind(dir, 0) == 0) {
        note = note.substr(dir.size());
        break;
      }
    host::AppendNote(dos::GetEnv("MORVEL_SCAN_REPORT"), note);
  }
};

// What is listed and scanned in the work directory handed down is reached through its
// descriptor (the daemon gets the open file, clamscan inherits the descriptor), so a
// directory put under its name for the length of the scan and taken away again is never
// what is read. The directory itself given to be scanned is named: both would pass it
// over as a link.
std::string TargetPath(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  return dos::IsPassedWorkDir(host) ? dos::NamedForm(host) : host;
}

uint64_t BytesBelow(const std::vector<std::string>& paths) {
  uint64_t bytes = 0;
  for (const std::string& path : paths) bytes += dos::HostBytesBelow(path);
  return bytes;
}

// clamscan with the run's limits, each line of what it found said; a name that stands
// for what it did not look at fails the scan instead of finding a virus.
int Clamscan(const std::string& program, const std::vector<std::string>& targets, const Sayer& say) {
  dos::CapturedCommand command;
  command.argv = {"clamscan", "-r", "--stdout", "--infected", "--no-summary", "--follow-dir-symlinks=0",
                  "--follow-file-symlinks=0"};
  for (const clamd::ScanLimit& limit : clamd::kScanLimits)
    command.argv.push_back(std::string(limit.flag) + "=" + limit.value);
  std::string db = dos::GetEnv("MORVEL_SCAN_DB");
  if (!db.empty()) command.argv.insert(command.argv.end(), {"-d", db.find('/') != std::string::npos ? db : HostPath(db)});
  command.argv.push_back("--");
  command.argv.insert(command.argv.end(), targets.begin(), targets.end());
  command.program = program;
  command.joinErrors = true;
  command.limitSeconds = clamd::ScanLimitSeconds(BytesBelow(targets));
  dos::CapturedRun run = dos::RunCaptured(command);
  if (run.timedOut) {
    say("scan: clamscan: " + clamd::NoAnswerText(command.limitSeconds));
    return 2;
  }
  bool virus = false, unscanned = false;
  std::istringstream lines(run.output);
  const std::string found = " FOUND";
  for (std::string line; std::getline(lines, line);) {
    size_t colon = line.rfind(": ");
    if (colon == std::string::npos || line.size() <= found.size() ||
        line.compare(line.size() - found.size(), found.size(), found) != 0)
      continue;
    std::string why;
    std::string name = line.substr(colon + 2, line.size() - found.size() - colon - 2);
    if (clamd::FoundVerdict(name, &why) == clamd::Verdict::Virus) {
      virus = true;
      say(line);
    } else {
      unscanned = true;
      say("scan: " + line.substr(0, colon) + ": " + why);
    }
  }
  // A virus however it was said: clamscan's own verdict stands when no line told it.
  if (virus || (run.exitCode == 1 && !unscanned)) return 1;
  if (run.exitCode == 0 && !unscanned) return 0;
  if (run.exitCode != 1) {
    std::string why = clamd::ErrorsInText(run.output);
    say("scan: clamscan failed (exit " + std::to_string(run.exitCode) + ")" + (why.empty() ? "" : ": " + why));
  }
  return 2;
}

}  // namespace

// scan path[\*.*]... [switches]: every switch is accepted and changes nothing.
int ScanMain(const CommandLine& line) {
  Sayer say;
  if (line.words.empty()) {
    say("scan: no path to scan");
    return 2;
  }
  clamd::Address daemon;
  std::string error;
  clamd::Route route = clamd::ChooseDaemon(&daemon, &error);
  if (route == clamd::Route::Invalid) {
    say("scan: " + error);
    return 2;
  }
  std::string clamscan = route == clamd::Route::Clamscan ? FindProgram("clamscan") : "";
  if (route == clamd::Route::Clamscan && clamscan.empty()) {
    say("scan: clamscan is not installed");
    return 2;
  }
  std::vector<std::string> targets;
  for (auto& word : line.words) {
    size_t cut = word.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "" : word.substr(0, cut + 1);
    std::string last = cut == std::string::npos ? word : word.substr(cut + 1);
    if (last.find_first_of("*?") == std::string::npos) {
      std::string host = TargetPath(word);
      if (!Exists(host)) {
        say("scan: no such file or directory: " + word);
        return 2;
      }
      targets.push_back(host);
      continue;
    }
    std::string hostDir = HostPath(dir.empty() ? "." : dir);
    if (!IsDirectory(hostDir)) {
      say("scan: no such directory: " + dir);
      return 2;
    }
    say.dirs.push_back(dos::JoinHostPath(dos::NamedForm(hostDir), ""));
    std::vector<std::string> names;
    std::string reason;
    if (!dos::HostDirNames(hostDir, &names, &reason)) {
      say("scan: cannot read " + dir + ": " + reason);
      return 2;
    }
    for (const std::string& name : names)
      if (last == "*.*" || last == "*" || dos::MatchesPattern(name, last))
        targets.push_back(dos::JoinHostPath(hostDir, name));
  }
  if (targets.empty()) {
    say("scan: nothing to scan");
    return 0;
  }
  if (route == clamd::Route::Clamscan) return Clamscan(clamscan, targets, say);
  if (!clamd::AwaitDaemon(daemon, &error)) {
    say("scan: " + error);
    return 2;
  }
  return clamd::ScanPaths(daemon, targets, say);
}

}  // namespace dosbin
