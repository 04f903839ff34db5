#include "drivers/unpack_commands.h"

#include "drivers/command_runner.h"
#include "drivers/kind_rows.h"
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

// The unpack driver of each kind: the archive in hand into the work directory.
constexpr KindDriver kUnpackRows[] = {{'Z', UnpackZip}, {'Q', UnpackSqz}, {'A', UnpackArc}, {'L', UnpackLzh},
                                      {'J', UnpackArj}, {'O', UnpackZoo}, {'K', UnpackPak}};

}  // namespace

uint16_t UnpackExitCode() { return lastExitCode; }

void UnpackArchive(char kind) {
  lastExitCode = 0;
  if (const KindDriver* row = DriverOf(kUnpackRows, kind)) row->run();
}

}  // namespace morvel
