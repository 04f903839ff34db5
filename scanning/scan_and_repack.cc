#include "scanning/scan_and_repack.h"

#include "drivers/command_runner.h"
#include "drivers/unpack_commands.h"
#include "drivers/unpack_stops.h"
#include "drivers/work_dir.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/dos/dos_file.h"
#include "platform/host/dos_error.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "scanning/alarm.h"
#include "scanning/new_name.h"
#include "scanning/scan_ahead.h"
#include "scanning/scan_daemon.h"
#include "scanning/scanner.h"

namespace morvel {

namespace {

// One entry of the scanner's own lines, each about a member of the archive in hand.
void LogNotes(const std::vector<std::string>& notes) {
  if (notes.empty()) return;
  std::string text;
  for (const std::string& note : notes) text += (text.empty() ? "" : "\r\n") + S.CurrentArchive + ": " + note;
  ProblemLog(text);
}

// Below the panel, where the final screen keeps them, and in the transcript.
void ShowNotes(const std::vector<std::string>& notes) {
  screen::GotoXY(1, S.PanelEndRow);
  for (const std::string& note : notes) screen::WriteLn(" " + S.CurrentArchive + ": " + note);
  S.PanelEndRow = screen::WhereY();
}

[[noreturn]] void VirusAlarm(const std::vector<std::string>& notes) {
  if (ArchiveRecord* r = RecordInHand()) {
    r->Virus = true;
    r->VirusNotes = notes;
  }
  ProblemLog("Virus Alarm: scan exit with errorlevel 1 ");
  ProblemLog("SMTHG WRONG WITH SCAN AND " + S.CurrentArchive);
  LogNotes(notes);
  ShowNotes(notes);
  screen::TextColor(140);
  RunReport();
  WriteAlarmFile();
  StatusLine(S.VirusFoundText);
  CursorOn();
  // The program stops with the alarm whatever the operator's action does.
  static_cast<void>(RunCommand("/c " + S.VirusActionText));
  dos::Halt(666);
}

// `status`: the scan's exit code, or the status of an interpreter that did not end by itself.
void ScanFailure(uint16_t status, const std::vector<std::string>& notes) {
  if (ArchiveRecord* r = RecordInHand()) r->NotScanned = true;
  screen::TextColor(12);
  speaker::Sound(50);
  ProblemLog("Virus alarm: scan exit with code " + std::to_string(status) + " : runtime error ");
  ProblemLog("Could not scan " + S.CurrentArchive);
  LogNotes(notes);
  std::string daemonLog = OwnDaemonLog();
  if (!daemonLog.empty()) ProblemLog("The ClamAV daemon of the run has ended; its last words: " + daemonLog);
  StatusLine("Virus alarm: could not scan " + S.CurrentArchive);
  screen::TextColor(15);
  speaker::Delay(2000);
  speaker::NoSound();
  CountScan(false, notes.empty() ? "scan exit with code " + std::to_string(status) : notes.front());
}

// The scan of the work directory and the reaction to its verdict; a virus ends the program.
// False when the scan's command was refused for its length: the archive is kept as found.
bool ScanWorkDir() {
  StatusLine(S.ScanningText);
  bool ahead = TakeScanAhead();
  uint16_t status = 0;
  std::vector<std::string> notes;
  if (!ahead) {
    WriteBatchFile(kScanBatch, ScanCommandFor(S.TempDir), "CTTY CON");
    BeginScanNotes();
    CommandResult r = RunCommand(std::string("/C ") + kScanBatch, kScanBatch);
    notes = TakeScanNotes();
    if (KeptForLength()) {
      EraseOwnFile(kScanBatch);
      return false;
    }
    // An interpreter that could not start gave no verdict at all: that is a failed scan,
    // not a clean one.
    status = r.StartError ? 2 : r.ExitCode;
  }
  switch (status) {
    case 0:
      screen::TextColor(10);
      StatusLine(S.NoVirusText);
      screen::TextColor(15);
      CountScan(true, "");
      break;
    case 1: VirusAlarm(notes);
    // Any other answer, a scanner killed by a signal among them, is no verdict either.
    default: ScanFailure(status, notes); break;
  }
  if (!ahead) EraseOwnFile(kScanBatch);
  return true;
}

}  // namespace

bool KeptForLength() {
  if (!S.StepRefused) return false;
  EmptyWorkDir();
  --Table.EntryCount;
  return true;
}

bool UnpackSucceeded() {
  if (KeptForLength()) return false;
  uint16_t code = UnpackExitCode();
  if (code == 0 && UnpackGaveEveryMember()) {
    std::string how = S.CurrentKind == 'Z' ? ZipReadAround(S.ArchiveDir + S.CurrentArchive) : "";
    if (!how.empty()) Table.Entries[Table.EntryCount].Note = S.CurrentArchive + " was damaged, its " + how;
    return true;
  }
  if (code != 0) {
    std::string lead = S.CurrentArchive + " could not be unpacked (archiver exit code " + std::to_string(code);
    std::string why = UnpackStopReason(code);
    // The log says why an unpack was stopped; the status line keeps to its one row.
    ProblemLog(lead + (why.empty() ? "" : ": " + why) + "), kept as found");
    StatusLine(lead + "), kept as found");
  }
  EmptyWorkDir();
  --Table.EntryCount;
  return false;
}

std::string ScanCommandFor(const std::string& dir) {
  return S.ScanCommand + " " + dir + "\\*.* " + S.ScanParams;
}

void ScanAndRepack() {
  if (ScanWorkDir()) RepackAndReplace();
}

void ScanOnly() {
  if (!ScanWorkDir()) return;
  EmptyWorkDir();
  --Table.EntryCount;
}

}  // namespace morvel
