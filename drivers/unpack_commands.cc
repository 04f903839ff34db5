#include "drivers/unpack_commands.h"

#include "drivers/command_runner.h"
#include "drivers/own_files.h"
#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/state.h"

namespace morvel {

namespace {

uint16_t lastExitCode = 0;

void RunOrAbort(const std::string& tail, const std::string& leadText = "traitement de ") {
  CommandResult r = RunCommand(tail);
  if (r.StartError) DriverAbort(leadText, r.StartError);
  lastExitCode = r.ExitCode;
}

// The LZH and SQZ drivers: a batch file run inside the work directory.
void UnpackByBatch(const std::string& command, const std::string& tail, bool mute) {
  EnterWorkDir();
  WriteBatchFile("arcmvx.bat", BatchLiteral(command), "CTTY CON");
  WrittenFile batch = MarkWritten("arcmvx.bat");
  if (mute) MuteConsoleOutput();
  CommandResult r = RunCommand(tail, "arcmvx.bat");
  if (r.StartError) DriverAbort("traitement de ", r.StartError);
  lastExitCode = r.ExitCode;
  // A member of that name, unpacked on top of the batch file, stays: the repack step then
  // keeps the archive as found.
  if (StillAsWritten(batch)) EraseOwnFile("arcmvx.bat");
  ReturnToArchiveDir(false);
  if (mute) RestoreConsoleOutput();
}

}  // namespace

void UnpackZip() {
  S.ArchiveDir = AddBackslash(S.ArchiveDir);
  RunOrAbort("/c pkunzip -o " + S.ArchiveDir + S.CurrentArchive + " " + S.TempDir + " > nul ");
}

void UnpackArc() {
  RunOrAbort("/c pkunpak " + S.ArchiveDir + S.CurrentArchive + " " + S.TempDir + "\\  > nul");
}

void UnpackPak() {
  RunOrAbort("/c pak e /WA " + S.ArchiveDir + S.CurrentArchive + " " + S.TempDir + "\\   > nul",
             "traitement PAK de ");
}

void UnpackArj() {
  RunOrAbort("/c arj E -i -y " + S.ArchiveDir + S.CurrentArchive + "  " + S.TempDir + "\\  > nul");
}

void UnpackZoo() {
  EnterWorkDir();
  RunOrAbort("/c zoo x:qqq " + S.ArchiveDir + S.CurrentArchive);
  ReturnToArchiveDir(true);
}

void UnpackLzh() {
  UnpackByBatch("lha x " + S.ArchiveDir + S.CurrentArchive + " ", "/C arcmvx.bat", false);
}

void UnpackSqz() {
  UnpackByBatch("sqz e " + S.ArchiveDir + S.CurrentArchive + " > nul", "/C arcmvx", true);
}

uint16_t UnpackExitCode() { return lastExitCode; }

void UnpackArchive(char kind) {
  lastExitCode = 0;
  S.StepRefused = false;
  switch (kind) {
    case 'Z': UnpackZip(); break;
    case 'Q': UnpackSqz(); break;
    case 'A': UnpackArc(); break;
    case 'L': UnpackLzh(); break;
    case 'J': UnpackArj(); break;
    case 'O': UnpackZoo(); break;
    case 'K': UnpackPak(); break;
    default: break;
  }
  // Members of mode 000 (a directory among them) would stop the scan, the repack and
  // the clear that follow.
  OpenUpWorkDir();
}

}  // namespace morvel
