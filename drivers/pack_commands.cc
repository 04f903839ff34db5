#include "drivers/pack_commands.h"

#include "drivers/command_runner.h"
#include "drivers/own_files.h"
#include "ground/helpers.h"
#include "ground/kinds.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "report/error_text.h"
#include "report/run_log.h"

namespace morvel {

namespace {

std::string NewArchive() { return S.TempDir + "\\" + S.CurrentArchive; }
std::string AllFiles() { return S.TempDir + "\\*.*"; }

CommandResult RunOrAbort(const std::string& tail) {
  CommandResult r = RunCommand(tail);
  if (r.StartError) DriverAbort("traitement de ", r.StartError);
  return r;
}

// The LZH and SQZ drivers: a batch file whose failing exit code is shown with a tone.
void PackByBatch(const std::string& command, bool mute) {
  WriteBatchFile("arc.bat", BatchLiteral(command), "Ctty CON");
  if (mute) MuteConsoleOutput();
  CommandResult r = RunCommand("/c arc.bat", "arc.bat");
  if (r.ExitCode != 0) ExitCodeAlert(r.ExitCode, true, 3000);
  if (r.StartError) DriverAbort("traitement de ", r.StartError);
  EraseOwnFile("arc.bat");
}

// Each driver is given the packer's name from its kind's row (ground/kinds.h).
void PackArc(const std::string& tool) {
  RunOrAbort("/c " + tool + " -m " + NewArchive() + " " + AllFiles() + "   >nul");
}

void PackArj(const std::string& tool) {
  if (S.HeaderFound)
    RunOrAbort("/c " + tool + " m -e -i -y -jm -C " + NewArchive() + " " + AllFiles() + " -z" +
               S.HeaderFile + "  > nul");
  else
    RunOrAbort("/c " + tool + " m -e -i -y -jm " + NewArchive() + " " + AllFiles() + "   > nul");
}

void PackPak(const std::string& tool) {
  RunOrAbort("/c " + tool + " M /WA /P " + NewArchive() + " " + AllFiles() + "   >nul");
  if (!S.HeaderFound) return;
  dos::DosFile banner;
  CheckIo(dos::Create(banner, "banniere"), "banniere");
  CheckIo(dos::Write(banner, BannerText()), "banniere");
  CheckIo(dos::Close(banner), "banniere");
  CommandResult r = RunOrAbort("/c " + tool + " H " + NewArchive() + " <banniere > nul");
  EraseOwnFile("banniere");
  if (r.ExitCode != 0) ExitCodeAlert(r.ExitCode, false, 4000);
}

void PackLzh(const std::string& tool) {
  PackByBatch(tool + " /n m " + NewArchive() + " " + AllFiles() + "  > nul", false);
}

void PackZoo(const std::string& tool) {
  EnterWorkDir();
  std::string tail =
      S.HeaderFound
          ? "/C " + tool + " aMPP:qqqhC " + NewArchive() + " " + AllFiles() + " <" + S.HeaderFile + " > nul"
          : "/c " + tool + " aMPP:qqqh " + NewArchive() + " " + AllFiles();
  screen::GotoXY(1, 5);
  RunOrAbort(tail);
  if (S.HeaderFound) {
    screen::GotoXY(1, 5);
    screen::ClrEol();
  }
  ReturnToArchiveDir(true);
}

// The SQZ archiver adds to an archive of the name it is given: a file of that name in the
// current directory other than the archive in hand itself (another upload, or what an
// earlier run made) would be changed.
bool AddsToAnother(const std::string& made) {
  dos::DosFile probe;
  if (dos::OpenRead(probe, made) != 0) return false;
  dos::CloseUnwritten(probe);
  const TableEntry& entry = Table.Entries[Table.EntryCount];
  return UpperCase(made) != UpperCase(S.ArchiveDir + entry.OldName);
}

// The SQZ archiver makes the archive in the current directory, and the work directory is
// emptied after it ran; the new archive is then moved to where every packer leaves its
// archive, and the directory being treated is made current again.
void PackSqz(const std::string& tool) {
  std::string runDir = dos::CurrentDir();
  std::string made = (runDir.back() == '\\' ? runDir : runDir + "\\") + S.CurrentArchive;
  if (AddsToAnother(made)) {
    ProblemLog(S.CurrentArchive + " exists already in " + runDir +
               ": the SQZ archiver would add to it, so it is not run");
    return;
  }
  // A name that starts like a switch ("-.SQZ") would be taken for one, and the archiver
  // would then pack, and remove, every file of the directory treated.
  std::string named = S.CurrentArchive[0] == '-' ? ".\\" + S.CurrentArchive : S.CurrentArchive.str();
  PackByBatch(tool + " U " + named + " " + AllFiles() + "  > nul", true);
  ClearWorkDir();
  RestoreConsoleOutput();
  dos::DosFile probe;
  if (dos::OpenRead(probe, made) == 0) {
    dos::CloseUnwritten(probe);
    CheckIo(dos::Rename(made, NewArchive()), made);
  }
  CheckIo(dos::ChangeDir(runDir), runDir);
}

void PackZip(const std::string& tool) {
  CommandResult r = RunCommand("/c " + tool + " -m " + NewArchive() + " " + AllFiles() + "   >nul");
  // The comment's start is spelt "Pkzip", unlike the packing's: DOS does not tell case
  // apart (the same program starts), and the command tail stays as it always was.
  if (S.HeaderFound)
    r = RunCommand("/c Pkzip -z " + NewArchive() + " <" + S.HeaderFile + " >nul");
  if (r.StartError) DriverAbort("traitement de ", r.StartError);
}

// The pack driver of each kind (ground/kinds.h): what is left in the work directory into
// the archive named S.CurrentArchive there.
struct PackDriver {
  char kind;
  void (*run)(const std::string& tool);
};
constexpr PackDriver kPackRows[] = {{'Z', PackZip}, {'Q', PackSqz}, {'A', PackArc}, {'L', PackLzh},
                                    {'J', PackArj}, {'O', PackZoo}, {'K', PackPak}};

const PackDriver* PackDriverOf(char kind) {
  for (const PackDriver& row : kPackRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

std::string PackerName(const std::string& name, char kind) {
  std::string ext = KindExtension(kind);
  if (name.size() < 3) return name + "." + ext;
  return name.substr(0, name.size() - 3) + ext;
}

std::string PackArchive(char kind) {
  const PackDriver* row = PackDriverOf(kind);
  if (!row) return "";
  // The kinds that attach the header: without it their archive would be made short of it.
  if (!S.LongHeaderFile.empty() && FindKind(kind)->header != HeaderWay::kNone)
    RefuseForLength("header file of " + std::to_string(S.LongHeaderFile.size()) +
                        " characters, MORVEL.MVX allows " + std::to_string(kHeaderFileLength),
                    S.LongHeaderFile, kHeaderFileLength);
  std::string made = PackerName(S.CurrentArchive, kind);
  S.CurrentArchive = made;
  row->run(FindKind(kind)->packTool);
  return made;
}

}  // namespace morvel
