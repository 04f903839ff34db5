#include "drivers/unpack_commands.h"

#include "drivers/command_runner.h"
#include "drivers/own_files.h"
#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/kinds.h"
#include "ground/state.h"

namespace morvel {

namespace {

uint16_t lastExitCode = 0;

void RunOrAbort(const UnpackStep& step) {
  CommandResult r = RunCommand(step.tail);
  if (r.StartError) DriverAbort(step.leadText, r.StartError);
  lastExitCode = r.ExitCode;
}

// The LZH and SQZ drivers: a batch file run inside the work directory.
void UnpackByBatch(const UnpackStep& step) {
  EnterWorkDir();
  WriteBatchFile(kUnpackBatch, step.batchCommand, "CTTY CON");
  WrittenFile batch = MarkWritten(kUnpackBatch);
  if (step.mute) MuteConsoleOutput();
  CommandResult r = RunCommand(step.tail, kUnpackBatch);
  if (r.StartError) DriverAbort(step.leadText, r.StartError);
  lastExitCode = r.ExitCode;
  // A member of that name, unpacked on top of the batch file, stays: the repack step then
  // keeps the archive as found.
  if (StillAsWritten(batch)) EraseOwnFile(kUnpackBatch);
  ReturnToArchiveDir(false);
  if (step.mute) RestoreConsoleOutput();
}

}  // namespace

bool PlanUnpack(char kind, const std::string& archive, const std::string& dest, UnpackStep* step) {
  *step = UnpackStep{};
  const ArchiveKind* row = FindKind(kind);
  if (!row) return false;
  const std::string tool = row->unpackTool;
  switch (kind) {
    case 'Z': step->tail = "/c " + tool + " -o " + archive + " " + dest + " > nul "; break;
    case 'A': step->tail = "/c " + tool + " " + archive + " " + dest + "\\  > nul"; break;
    case 'K':
      step->tail = "/c " + tool + " e /WA " + archive + " " + dest + "\\   > nul";
      step->leadText = "traitement PAK de ";
      break;
    case 'J': step->tail = "/c " + tool + " E -i -y " + archive + "  " + dest + "\\  > nul"; break;
    case 'O':
      step->tail = "/c " + tool + " x:qqq " + archive;
      step->inDestination = true;
      break;
    case 'L':
      step->tail = "/C arcmvx.bat";
      step->batchCommand = BatchLiteral(tool + " x " + archive + " ");
      step->inDestination = true;
      break;
    case 'Q':
      step->tail = "/C arcmvx";
      step->batchCommand = BatchLiteral(tool + " e " + archive + " > nul");
      step->inDestination = true;
      step->mute = true;
      break;
    default: return false;
  }
  return true;
}

uint16_t UnpackExitCode() { return lastExitCode; }
void SetUnpackExitCode(uint16_t code) { lastExitCode = code; }

void UnpackArchive(char kind) {
  lastExitCode = 0;
  S.StepRefused = false;
  if (kind == 'Z') S.ArchiveDir = AddBackslash(S.ArchiveDir);
  UnpackStep step;
  if (!PlanUnpack(kind, S.ArchiveDir + S.CurrentArchive, S.TempDir, &step)) return;
  if (!step.batchCommand.empty()) {
    UnpackByBatch(step);
  } else if (step.inDestination) {
    EnterWorkDir();
    RunOrAbort(step);
    ReturnToArchiveDir(true);
  } else {
    RunOrAbort(step);
  }
  // Members of mode 000 (a directory among them) would stop the scan, the repack and
  // the clear that follow.
  OpenUpWorkDir();
}

}  // namespace morvel
