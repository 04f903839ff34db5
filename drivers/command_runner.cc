#include "drivers/command_runner.h"

#include "drivers/own_files.h"
#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/program_guard.h"
#include "platform/host/dos_error.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"

namespace morvel {

namespace {

bool consoleMuted = false;

}  // namespace

// The area: the directory treated, where the work directory lies, and the archive's own
// (named from the directory treated when it is relative).
std::vector<std::string> AreaDirs() {
  std::string archiveDir = S.ArchiveDir;
  bool absolute = !archiveDir.empty() &&
                  (archiveDir[0] == '\\' || (archiveDir.size() >= 2 && archiveDir[1] == ':'));
  if (!archiveDir.empty() && !absolute) archiveDir = AddBackslash(S.MainDir) + archiveDir;
  return {S.MainDir, archiveDir};
}

namespace {

// The program a tail or batch line starts: its first word after "/c".
std::string ProgramWord(const std::string& command) {
  size_t from = command.compare(0, 2, "/c") == 0 || command.compare(0, 2, "/C") == 0 ? 2 : 0;
  from = command.find_first_not_of(' ', from);
  if (from == std::string::npos) return command;
  return command.substr(from, command.find(' ', from) - from);
}

// The directory of the longest DOS path in `command`, the one a drive letter shortens
// most; "" when it names none but drive roots.
std::string LongestDirectory(const std::string& command) {
  std::string best;
  for (size_t at = command.find(":\\"); at != std::string::npos && at > 0; at = command.find(":\\", at + 1)) {
    size_t end = command.find_first_of(" <>", at);
    std::string path = command.substr(at - 1, end == std::string::npos ? end : end - at + 1);
    std::string dir = path.substr(0, path.rfind('\\'));
    if (dir.size() > best.size()) best = dir;
  }
  return best.size() > 2 ? best : "";
}

// A drive letter for the longest directory, where that makes the command fit.
std::string Remedy(const std::string& command, size_t limit) {
  std::string dir = LongestDirectory(command);
  size_t saved = 0;
  for (size_t at = dir.empty() ? std::string::npos : command.find(dir); at != std::string::npos;
       at = command.find(dir, at + dir.size()))
    saved += dir.size() - 2;
  if (command.size() - saved > limit) return "shorten it";
  char letter = dos::FreeDriveLetter();
  std::string drive = letter ? std::string("MORVEL_DRIVE_") + letter + "=" + dos::ResolveHost(dir)
                             : std::string("MORVEL_DRIVE_<L>");
  return "give " + dir + " a drive letter (" + drive + ")";
}

}  // namespace

void RefuseForLength(const std::string& what, const std::string& text, size_t limit) {
  S.StepRefused = true;
  std::string kept = Table.EntryCount > 0 ? Table.Entries[Table.EntryCount].OldName : S.CurrentArchive;
  ProblemLog(what + ": " + Remedy(text, limit) + "; nothing was run, " + kept + " kept as found");
  StatusLine(what + ": not run");
}

bool FitsDos(const std::string& command, size_t limit, const std::string& holder) {
  if (command.size() <= limit) return true;
  RefuseForLength(ProgramWord(command) + " command line of " + std::to_string(command.size()) +
                      " characters, " + holder + " allows " + std::to_string(limit),
                  command, limit);
  return false;
}

CommandResult RunCommand(const std::string& tail, const std::string& stepBatch) {
  if (S.StepRefused || !FitsDos(tail, kTailLimit)) return CommandResult{};
  CheckWorkDir();
  dos::GuardChildren(AreaDirs(), stepBatch);
  dos::ExecResult r = dos::Exec(S.ComSpec.substr(0, 79), tail,
                                consoleMuted ? dos::Console::Null : dos::Console::Screen);
  CheckWorkDir();
  return CommandResult{r.startError, r.startError ? uint16_t{0} : r.status};
}

void WriteBatchFile(const std::string& name, const std::string& command,
                    const std::string& consoleLine) {
  if (!S.StepRefused) FitsDos(command, kBatchLineLimit);
  dos::DosFile file;
  CheckIo(dos::Create(file, name), name);
  dos::RememberStepBatch(file.fd);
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
  // A file attrib leaves read-only fails its erase below, which reports it.
  static_cast<void>(RunCommand("/C attrib -R *.* > nul"));
  dos::SearchRec search;
  for (int rc = dos::FindFirst("*.*", dos::kAttrAny, search); rc == 0; rc = dos::FindNext(search)) {
    uint8_t attr = search.entry.attributes;
    if (attr == dos::kAttrVolume || attr == dos::kAttrDirectory) continue;
    CheckIo(EraseInWorkDir(search.entry.hostName), search.entry.name);
  }
}

void EraseOwnFile(const std::string& name) { CheckIo(dos::Erase(name), name); }

}  // namespace morvel
