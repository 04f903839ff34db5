#include "scanning/scan_and_repack.h"

#include "drivers/command_runner.h"
#include "drivers/unpack_commands.h"
#include "drivers/unpack_stops.h"
#include "drivers/work_dir.h"
#include "ground/state.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "scanning/alarm.h"
#include "scanning/new_name.h"

namespace morvel {

namespace {

[[noreturn]] void VirusAlarm() {
  if (ArchiveRecord* r = RecordInHand()) r->Virus = true;
  ProblemLog("Virus Alarm: scan exit with errorlevel 1 ");
  ProblemLog("SMTHG WRONG WITH SCAN AND " + S.CurrentArchive);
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
void ScanFailure(uint16_t status) {
  if (ArchiveRecord* r = RecordInHand()) r->NotScanned = true;
  screen::TextColor(12);
  speaker::Sound(50);
  ProblemLog("Virus alarm: scan exit with code " + std::to_string(status) + " : runtime error ");
  ProblemLog("Could not scan " + S.CurrentArchive);
  StatusLine("Virus alarm: could not scan " + S.CurrentArchive);
  screen::TextColor(15);
  speaker::Delay(2000);
  speaker::NoSound();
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

void ScanAndRepack() {
  StatusLine(S.ScanningText);
  WriteBatchFile("arcscan.bat", S.ScanCommand + " " + S.TempDir + "\\*.* " + S.ScanParams,
                 "CTTY CON");
  CommandResult r = RunCommand("/C arcscan.bat", "arcscan.bat");
  if (KeptForLength()) {
    EraseOwnFile("arcscan.bat");
    return;
  }
  // An interpreter that could not start gave no verdict at all: that is a failed scan,
  // not a clean one.
  uint16_t status = r.StartError ? 2 : r.ExitCode;
  switch (status) {
    case 0:
      screen::TextColor(10);
      StatusLine(S.NoVirusText);
      screen::TextColor(15);
      break;
    case 1: VirusAlarm();
    // Any other answer, a scanner killed by a signal among them, is no verdict either.
    default: ScanFailure(status); break;
  }
  EraseOwnFile("arcscan.bat");
  RepackAndReplace();
}

}  // namespace morvel
