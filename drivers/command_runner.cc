#include "drivers/command_runner.h"

#include "drivers/own_files.h"
#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/dos_error.h"
#include "platform/dos_exec.h"
#include "platform/dos_file.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "platform/program_guard.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"

namespace morvel {

namespace {

bool consoleMuted = false;

// The area: the directory treated, where the work directory lies, and the archive's own
// (named from the directory treated when it is relative).
std::vector<std::string> AreaDirs() {
  std::string archiveDir = S.ArchiveDir;
  bool absolute = !archiveDir.empty() &&
                  (archiveDir[0] == '\\' || (archiveDir.size() >= 2 && archiveDir[1] == ':'));
  if (!archiveDir.empty() && !absolute) archiveDir = AddBackslash(S.MainDir) + archiveDir;
  return {S.MainDir, archiveDir};
}

}  // namespace

CommandResult RunCommand(const std::string& tail, const std::string& stepBatch) {
  CheckWorkDir();
  dos::GuardChildren(AreaDirs(), stepBatch);
  dos::ExecResult r = dos::Exec(S.ComSpec.substr(0, 79), tail.substr(0, 126),
                                consoleMuted ? dos::Console::Null : dos::Console::Screen);
  CheckWorkDir();
  return CommandResult{r.startError, r.startError ? uint16_t{0} : r.status};
}

void WriteBatchFile(const std::string& name, const std::string& command,
                    const std::string& consoleLine) {
  dos::DosFile file;
  CheckIo(dos::Create(file, name), name);
  CheckIo(dos::Write(file, BatchText(command, consoleLine)), name);
  CheckIo(dos::Close(file), name);
}

void DriverAbort(const std::string& leadText, int startError) {
  RunReport();
  ProblemLog(leadText + S.CurrentArchive);
  ProblemLog(ErrorText(static_cast<uint16_t>(startError)));
  if (consoleMuted) RestoreConsoleOutput();
  CursorOn();
  dos::Halt(1);
}

void ExitCodeAlert(uint16_t code, bool tone, int pauseMs) {
  if (tone) speaker::Sound(50);
  StatusLine(ErrorText(code));
  speaker::Delay(pauseMs);
  if (tone) speaker::NoSound();
}

void MuteConsoleOutput() { consoleMuted = true; }
void RestoreConsoleOutput() { consoleMuted = false; }
bool ConsoleMuted() { return consoleMuted; }

void EnterWorkDir() { EnterHeldWorkDir(); }

void ReturnToArchiveDir(bool asMessage) {
  S.ArchiveDir = StripBackslash(S.ArchiveDir);
  int error = 0;
  if (S.ArchiveDir.size() <= 2) {
    CheckIo(dos::ChangeDir("\\"), "\\");
  } else {
    error = dos::ChangeDir(S.ArchiveDir);
  }
  if (error) {
    if (asMessage) ShowDirChangeError();
    else screen::Write(ErrorText(static_cast<uint16_t>(error)));
  }
  S.ArchiveDir = AddBackslash(S.ArchiveDir);
}

void ClearWorkDir() {
  EnterHeldWorkDir();
  RunCommand("/C attrib -R *.* > nul");
  dos::SearchRec search;
  for (int rc = dos::FindFirst("*.*", dos::kAttrAny, search); rc == 0; rc = dos::FindNext(search)) {
    uint8_t attr = search.entry.attributes;
    if (attr == dos::kAttrVolume || attr == dos::kAttrDirectory) continue;
    CheckIo(EraseInWorkDir(search.entry.hostName), search.entry.name);
  }
}

void EraseOwnFile(const std::string& name) { CheckIo(dos::Erase(name), name); }

}  // namespace morvel
