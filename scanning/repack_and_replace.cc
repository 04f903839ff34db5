#include "drivers/command_runner.h"
#include "drivers/own_files.h"
#include "drivers/pack_commands.h"
#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/ownership.h"
#include "platform/dos/program_guard.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_file.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "scanning/new_name.h"
#include "scanning/scan_and_repack.h"

namespace morvel {

namespace {

void ApplyKillList() {
  for (int i = 1; i <= Lists.KillList.Count(); ++i) {
    std::string name = S.TempDir + "\\" + Lists.KillList[i];
    dos::SearchRec search;
    if (!FileExists(name) || dos::FindFirst(name, dos::kAttrAny, search) != 0) continue;
    if (Lists.KillList[i].find('\\') == std::string::npos)
      CheckIo(EraseInWorkDir(search.entry.hostName), name);
    else
      CheckIo(dos::Erase(name), name);
  }
}

void ApplyAddList() {
  for (int i = 1; i <= Lists.AddList.Count(); ++i)
    if (FileReadable(Lists.AddList[i]))
      // A file the copy cannot add is not added; the archive is packed without it.
      static_cast<void>(RunCommand("/c copy " + Lists.AddList[i] + " " + S.TempDir + " > nul "));
}

void ReturnToMainDir() {
  std::string dir = StripBackslash(S.MainDir);
  int error = dir.size() > 2 ? dos::ChangeDir(dir) : dos::ChangeDir("\\");
  if (error) {
    screen::TextColor(4);
    StatusLine("Error changing directory to main dir");
    screen::TextColor(15);
  }
}

void RunTempCommands() {
  if (!S.LongTempCommand.empty() && !FitsDos(S.LongTempCommand, kListEntryLength, "MORVEL.MVX")) return;
  EnterHeldWorkDir();
  dos::DosFile file;
  CheckIo(dos::Create(file, "Gorvalin.bat"), "Gorvalin.bat");
  dos::RememberStepBatch(file.fd);
  CheckIo(dos::Write(file, TempCommandText()), "Gorvalin.bat");
  CheckIo(dos::Close(file), "Gorvalin.bat");
  uint16_t e = RunCommand("/c  gorvalin.bat", "Gorvalin.bat").ExitCode;
  if (e != 0) {
    std::string message = "Error code := " + RightAligned(e, 3) + " " + ErrorText(e);
    ProblemLog(message);
    StatusLine(message);
  }
  EraseOwnFile("Gorvalin.bat");
  ReturnToMainDir();
}

// The attribute command names only the drive, so it acts on that drive's current directory
// and everything below it. For that one call the work directory is made current: the
// area's own files (and whatever its links lead to) keep their attributes.
void ClearAttributes() {
  std::string back = dos::CurrentDir();
  EnterHeldWorkDir();
  uint16_t e = RunCommand("/C attrib -R -H " + S.TempDir.substr(0, 2) + " /S > nul").ExitCode;
  CheckIo(dos::ChangeDir(back), back);
  if (e != 0) StatusLine(ErrorText(e));
}

// A file of the upload (or of the add list) under the name of one of Morvel's own files
// would be written over or deleted by the steps that write Morvel's: the archive is kept
// as found.
bool OwnNameAmongTheFiles() {
  std::string name = OwnNameTaken(S.TempDir + "\\", false);
  if (name.empty()) return false;
  std::string text =
      S.CurrentArchive + " holds " + name + ", the name of a file of Morvel's: kept as found";
  ProblemLog(text);
  StatusLine(text);
  EmptyWorkDir();
  --Table.EntryCount;
  return true;
}

std::string CopyBackDestination() {
  std::string dest = StripBackslash(S.ArchiveDir);
  return dest.size() < 3 ? dest + "\\" : dest;
}

// The name the new archive is kept under when its own changed while it was made: the
// first five letters of its name, NEW, and its extension.
std::string AsideName(const std::string& name) {
  size_t dot = name.find('.');
  return name.substr(0, std::min<size_t>(dot, 5)) + "NEW" + (dot == std::string::npos ? "" : name.substr(dot));
}

void PlaceNewArchive() {
  std::string newArchive = S.TempDir + "\\" + S.CurrentArchive;
  // The new archive takes the owner, group and mode of the archive it comes from (the one
  // it replaces, when repacked under its own name), taken before the copy.
  dos::Ownership kept;
  bool known = dos::GetOwnership(S.ArchiveDir + Table.Entries[Table.EntryCount].OldName, &kept);
  TableEntry& entry = Table.Entries[Table.EntryCount];
  std::string placed = S.ArchiveDir + S.CurrentArchive, aside = S.ArchiveDir + AsideName(S.CurrentArchive);
  bool asideTaken = FileExists(aside);
  // A new name only while nothing is there; its own only in the place of the archive
  // as it was unpacked.
  bool ownName = UpperCase(entry.OldName) == UpperCase(S.CurrentArchive);
  dos::SetPlacement({dos::ResolveHost(placed), ownName ? entry.FoundAs : "", dos::ResolveHost(aside)});
  uint16_t e = RunCommand("/c copy " + newArchive + " " + CopyBackDestination() + " > nul").ExitCode;
  dos::SetPlacement({});
  if (KeptForLength()) return;
  if (e != 0) StatusLine(ErrorText(e));
  dos::SearchRec search;
  bool found = dos::FindFirst(placed, dos::kAttrAny, search) == 0;
  if (e != 0 && !asideTaken && FileExists(aside)) {
    ProblemLog(entry.OldName + " converted, but " + S.CurrentArchive + " changed or arrived while it was made: " +
               "both kept, the new archive is " + AsideName(S.CurrentArchive));
    --Table.EntryCount;
  } else if (e != 0 || !found) {
    // The copy failed (a full disk): the archive as found is all there is. Counted as
    // converted, it would be logged as a gain of its whole size and the file list would
    // name an archive that does not exist.
    std::string message = S.CurrentArchive + " could not be copied to " + CopyBackDestination() +
                          " (" + ErrorText(e != 0 ? e : uint16_t{dos::kFileNotFound}) + "), " +
                          entry.OldName + " kept as found";
    ProblemLog(message);
    --Table.EntryCount;
  } else {
    entry.NewSize = search.entry.size;
    entry.Placed = true;
    std::string why;
    if (known && !dos::SetOwnership(placed, kept, &why)) ProblemLog(S.CurrentArchive + " placed, but " + why);
    if (S.KeepArchiveDate) CheckIo(dos::SetFileTime(placed, entry.OldTime), placed);
  }
  e = RunCommand("/C del " + newArchive + " > nul").ExitCode;
  if (e != 0) ProblemLog("error packing " + S.CurrentArchive + " " + ErrorText(e));
}

}  // namespace

void RepackAndReplace() {
  if (S.ConfigPresent) {
    ApplyKillList();
    ApplyAddList();
  }
  if (OwnNameAmongTheFiles()) return;
  if (S.ConfigPresent && Lists.TempCommandList.Count() > 0) RunTempCommands();
  ClearAttributes();
  StatusLine(S.PackingText);
  PackCheck check = FilesToPack();
  // A member of the upload under the new archive's name is no new archive: only a file
  // the packer made there is.
  const std::string member = dos::FileIdentity(dos::ResolveHost(S.TempDir + "\\" + PackerName(S.CurrentArchive, S.TargetKind)));
  const std::string made = PackArchive(S.TargetKind);
  if (KeptForLength()) return;
  const std::string madePath = S.TempDir + "\\" + made;
  if (FileExists(madePath) && (member.empty() || dos::FileIdentity(dos::ResolveHost(madePath)) != member)) {
    if (NewArchiveHoldsAll(check)) PlaceNewArchive();
  } else {
    std::string message = made + " Could not be created for some reason ";
    ProblemLog(message);
    StatusLine(message);
    --Table.EntryCount;
    // Whatever the packer left would end up in the next archive of the walk.
    EmptyWorkDir();
  }
  StatusLine("");
}

}  // namespace morvel
