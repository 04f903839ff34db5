#include "scanning/scanner.h"

#include "clamd/clamd_client.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_env.h"
#include "platform/host/host_process.h"
#include "platform/host/inherited_notes.h"
#include "report/cursor.h"
#include "report/run_log.h"
#include "scanning/scan_daemon.h"

namespace morvel {

namespace {

constexpr size_t kNotesLogged = 10;
constexpr size_t kRowWidth = 79;  // a row of 80 would wrap

const char kWhatToDo[] = "freshclam fetches the database; MORVEL_SCAN_DB names one, MORVEL_CLAMD a daemon";

int NotesFd = -2;  // -2: not yet opened

// A database that clamscan can load: it scans a few bytes of its input with it.
bool ClamscanLoads(std::string* why) {
  std::string program = HostProgram("clamscan");
  if (program.empty()) {
    *why = "clamscan is not installed";
    return false;
  }
  dos::CapturedCommand command;
  command.argv = {"clamscan", "--stdout", "--no-summary"};
  std::string db = dos::GetEnv("MORVEL_SCAN_DB");
  if (!db.empty()) command.argv.insert(command.argv.end(), {"-d", db.find('/') != std::string::npos ? db : dos::ResolveHost(db)});
  command.argv.push_back("-");
  command.program = program;
  command.input = "Morvel's probe of the scanner";
  command.joinErrors = true;
  command.limitSeconds = clamd::ScanLimitSeconds(0);
  dos::CapturedRun run = dos::RunCaptured(command);
  if (run.exitCode == 0) return true;
  std::string words = run.timedOut ? clamd::NoAnswerText(command.limitSeconds) : clamd::ErrorsInText(run.output);
  if (words.empty()) words = "exit code " + std::to_string(run.exitCode);
  *why = (words.find("database") != std::string::npos ? "clamscan could not load its database: " : "clamscan failed: ") + words;
  return false;
}

bool DaemonScans(const clamd::Address& address, std::string* why) {
  std::string version;
  if (!clamd::AwaitDaemon(address, why)) return false;
  if (clamd::Version(address, &version)) return true;
  *why = version;
  return false;
}

// The line of a scanner that cannot scan; the log's entry may say more below it.
void StopLine(const std::string& text, const std::string& more = "") {
  ProblemLog(text + (more.empty() ? "" : "\r\n" + more));
  screen::WriteLn(text);
}

}  // namespace

bool IsStandInScanner(const std::string& command) {
  std::string word = UpperCase(TrimLeft(command).substr(0, TrimLeft(command).find(' ')));
  for (const char* name : {"SCAN", "SCAN.EXE", "SCAN.COM"})
    if (word == name) return true;
  return false;
}

void ProbeScanner(int walkFiles) {
  if (!IsStandInScanner(S.ScanCommand)) return;
  StartScanDaemon(walkFiles, S.Jobs);
  clamd::Address address;
  std::string why;
  clamd::Route route = clamd::ChooseDaemon(&address, &why);
  bool scans = route == clamd::Route::Daemon   ? DaemonScans(address, &why)
               : route == clamd::Route::Clamscan ? ClamscanLoads(&why)
                                                 : false;
  if (scans) return;
  S.ArchiveDir = S.MainDir;
  std::string text = "Morvel: the virus scanner cannot scan: " + why + " (" + kWhatToDo + "). Nothing was treated.";
  std::string log = OwnDaemonLog();
  CursorOn();
  StopLine(text, log.empty() ? "" : "The ClamAV daemon's last words: " + log);
  StopScanDaemon();
  dos::Halt(kScannerGoneExit);
}

void BeginScanNotes() {
  if (NotesFd == -2) NotesFd = host::OpenInheritedNotes();
  if (!host::ClearNotes(NotesFd)) return dos::SetEnv("MORVEL_SCAN_REPORT", "");
  dos::SetEnv("MORVEL_SCAN_REPORT", std::to_string(NotesFd));
}

std::vector<std::string> TakeScanNotes() {
  std::vector<std::string> lines;
  if (dos::GetEnv("MORVEL_SCAN_REPORT").empty()) return lines;
  std::string text = host::ReadNotes(NotesFd), line;
  for (char c : text) {
    // A member's name is the upload's: no control character of it reaches the log or screen.
    if (c != '\n') {
      line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
      continue;
    }
    if (lines.size() < kNotesLogged) lines.push_back(line);
    else if (lines.size() == kNotesLogged) lines.push_back("...");
    line.clear();
  }
  dos::SetEnv("MORVEL_SCAN_REPORT", "");
  return lines;
}

void CountScan(bool scanned, const std::string& why) {
  if (scanned) {
    S.FailedScansInARow = 0;
    return;
  }
  ++S.UnscannedCount;
  ++S.FailedScansInARow;
  S.LastScanFailure = why;
}

bool ScannerGone() { return S.FailedScansInARow >= kFailuresInARow; }

void SayScannerGone(const std::string& next) {
  S.ScannerStopped = true;
  screen::GotoXY(1, S.PanelEndRow);
  screen::TextColor(12);
  StopLine("Morvel: the virus scanner cannot scan: " + std::to_string(S.FailedScansInARow) +
           " archives in a row were not scanned, the last: " + S.LastScanFailure + " (" + kWhatToDo +
           "). The run stopped before " + next + ".");
  screen::TextColor(15);
  S.PanelEndRow = screen::WhereY();
}

void SayUnscanned() {
  if (S.UnscannedCount == 0) return;
  std::string text = std::to_string(S.UnscannedCount) + (S.UnscannedCount == 1 ? " archive was" : " archives were") +
                     " not scanned: the virus scanner failed (MORVEL.log says why).";
  NoteLog(text);
  screen::GotoXY(1, S.PanelEndRow);
  screen::TextColor(14);
  screen::WriteLn(" " + text.substr(0, kRowWidth - 1));
  screen::TextColor(15);
  S.PanelEndRow = screen::WhereY();
}

int ScanExitCode() {
  if (S.ScannerStopped) return kScannerGoneExit;
  return S.UnscannedCount > 0 ? kUnscannedExit : 0;
}

}  // namespace morvel
