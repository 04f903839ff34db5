#include "run/startup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/own_files.h"
#include "drivers/unpack_commands.h"
#include "drivers/work_dir.h"
#include "filelist/patch_file_list.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dir_lock.h"
#include "platform/dos/dos_env.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/dos/ownership.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_env.h"
#include "platform/host/host_tree.h"
#include "platform/host/process_control.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "run/command_line.h"
#include "run/configuration.h"
#include "run/single_archive.h"
#include "run/walk.h"
#include "scanning/scan_ahead.h"
#include "scanning/scan_and_repack.h"
#include "scanning/scanner.h"

namespace morvel {

namespace {

constexpr size_t kNamesShown = 8;
constexpr size_t kRowWidth = 79;  // a row of 80 would wrap

// A stop before anything was treated: on the screen, and on standard error for a job's mail.
[[noreturn]] void SayAndStop(const std::string& text, int code) {
  screen::WriteLn(text);
  screen::ErrorLine(text);
  dos::Halt(code);
}

bool DirectoryIsEmpty(const std::string& dosDir) {
  dos::SearchRec search;
  return dos::FindFirst(AddBackslash(dosDir) + "*.*", dos::kAttrAny, search) != 0 &&
         dos::DirectoryIsEmpty(dosDir);
}

// DOS paths are short; a directory that cannot be shown within them is never cut.
void CheckDirectoryDepth() {
  std::string dir = dos::CurrentDir();
  if (dir.size() <= 2 + 64) return;
  CursorOn();
  SayAndStop("Morvel: the current directory " + dir + " is deeper than DOS allows (64 "
             "characters after the drive); give its parent a drive letter with "
             "MORVEL_DRIVE_<L>.",
             dos::kPathNotFound);
}

// Every archiver and the scanner run through the command interpreter: without one, every
// archive would fail, so the run stops before the first.
void CheckCommandInterpreter() {
  if (dos::ProgramExists(S.ComSpec.substr(0, 79))) return;
  std::string text = "Command interpreter not found: COMSPEC=" + S.ComSpec +
                     " names no existing program; nothing was treated";
  S.ArchiveDir = S.MainDir;
  ProblemLog(text);
  CursorOn();
  screen::WriteLn(text);
  dos::Halt(dos::kFileNotFound);
}

// The files a walk will meet, 0 when one archive (or nothing) is treated.
int WalkFiles() { return WalksArea() ? FilesToWalk() : 0; }

// An upload of that name, a link, or a directory of another user's where the work
// directory would be made: the area's owner could add files to such a directory between
// the scan and the pack.
bool WorkDirNotOurs() {
  const std::string path = S.MainDir + "TEMPMVX";
  uint8_t attributes = 0;
  if (dos::IsLink(path)) return true;
  if (dos::GetAttributes(path, &attributes) != 0) return false;
  return !(attributes & dos::kAttrDirectory) ||
         !dos::OwnedByThisUser(path);
}

void MakeWorkDir() {
  if (S.DryRun) {
    uint8_t attributes = 0;
    bool there = dos::GetAttributes(S.MainDir + "TEMPMVX", &attributes) == 0;
    S.WorkDirBlocked = there && (WorkDirNotOurs() || !DirectoryIsEmpty(S.MainDir + "TEMPMVX"));
    return;
  }
  if (dos::MakeDir("TEMPMVX") == 0) {
    dos::RunTestHook("MORVEL_TEST_WORKDIR_HOOK", dos::ResolveHost(S.TempDir));
    if (HoldWorkDir()) return;
  }
  screen::TextColor(4);
  StatusLine("Erreur de cr\x82" "ation du r\x82pertoire");
  screen::TextColor(15);
  // Files left in the work directory by an earlier run (after a virus alarm they are the
  // unpacked, possibly infected files) would be packed into this run's archives.
  if (WorkDirNotOurs() || !DirectoryIsEmpty(S.MainDir + "TEMPMVX") || !HoldWorkDir()) S.WorkDirBlocked = true;
}

bool AsksForHelp() {
  std::string p1 = dos::HostParamStr(1);
  for (const char* ask : {"?", "/?", "-?", "-h", "--help"})
    if (p1 == ask) return true;
  return false;
}

// The host's way of asking: help asked for is no error, and the manual says the rest.
bool AsksForHostHelp() {
  std::string p1 = dos::HostParamStr(1);
  return p1 == "-h" || p1 == "--help";
}

// Before anything is made: a mistyped name is the operator's, not an archiver's fault.
void CheckSingleArchive() {
  if (!SingleArchiveMissing()) return;
  SayAndStop("Morvel: there is no file " + dos::ParamStr(1) + " to convert; nothing was done.", 2);
}

// A second run would share the work directory and the batch files of the first.
void HoldArea() {
  std::string area = dos::CurrentDir();
  if (dos::HoldDirectory(area)) return;
  SayAndStop("Morvel: another run is working in " + area + "; this one stops and touches nothing.",
             kAreaBusyExit);
}

// Rows of at most 79 characters: the words after `lead`, as many on a row as fit.
std::vector<std::string> WrappedRows(const std::string& lead, const std::vector<std::string>& words) {
  std::vector<std::string> rows{lead};
  for (const std::string& word : words) {
    if (rows.back().size() + 1 + word.size() > kRowWidth && rows.back().size() > 1) rows.push_back(" ");
    rows.back() += " " + word;
  }
  return rows;
}

// The jobs' directory of a run that unpacked archives ahead, left by one that stopped early
// (or anything under its name).
bool AheadLeft() { return dos::StatHost(AheadDirHost()).kind != dos::HostKind::kNone; }

std::vector<std::string> AheadLeftNames() {
  std::vector<std::string> names;
  std::string unread;
  // A directory that cannot be read is shown without names.
  static_cast<void>(dos::HostDirNames(AheadDirHost(), &names, &unread));
  for (std::string& name : names) name += "/";
  std::sort(names.begin(), names.end());
  return names;
}

void ShowHolding(const std::string& dir, std::vector<std::string> names) {
  if (names.size() > kNamesShown) {
    size_t more = names.size() - kNamesShown;
    names.resize(kNamesShown);
    names.push_back("and " + std::to_string(more) + " more");
  }
  for (const std::string& row : WrappedRows(" " + dir + " holding", names)) screen::WriteLn(row);
}

// The reason below the panel, where the final screen keeps it, and in the transcript.
void ShowWorkDirLeft() {
  screen::GotoXY(1, S.PanelEndRow);
  screen::TextColor(14);
  screen::WriteLn(" Nothing was treated: an earlier run that stopped early left its work directory");
  ShowHolding(S.TempDir, dos::HostEntryNames(S.TempDir));
  if (AheadLeft()) ShowHolding(S.MainDir + "TEMPMVX.ahead", AheadLeftNames());
  screen::WriteLn(" After a virus alarm these are the unpacked files. Look at them, delete them");
  screen::WriteLn(" and the directory, and run again.");
  screen::TextColor(15);
  S.PanelEndRow = screen::WhereY();
}

// Nothing is treated while the area holds what a run would write over: files left in the
// work directory by an earlier run, or a file under the name of one of Morvel's own.
bool AreaBlocked() {
  std::string name = WorkDirNotOurs() ? "TEMPMVX" : "";
  if (S.WorkDirBlocked && name.empty()) {
    S.ArchiveDir = S.MainDir;
    if (!DirectoryIsEmpty(S.TempDir))
      ProblemLog(S.TempDir + " is not empty: left by an earlier run that stopped early (after a "
                 "virus alarm it holds the unpacked files). Nothing was treated; look at its files, "
                 "then delete them and the directory, and run again.");
    if (AheadLeft())
      ProblemLog(S.MainDir + "TEMPMVX.ahead is left by an earlier run that stopped early: it holds "
                 "archives unpacked ahead of the one in hand. Nothing was treated; delete it, and run again.");
    ShowWorkDirLeft();
    return true;
  }
  if (name.empty()) name = OwnNameTaken(S.MainDir, true);
  if (name.empty()) return false;
  S.ArchiveDir = S.MainDir;
  // A log that is a link is not written at all; the problem still goes to standard error.
  ProblemLog(S.MainDir + name + " is not Morvel's, but Morvel writes a file of that name while it "
             "works. Nothing was treated; move or rename that file, and run again.");
  screen::TextColor(4);
  StatusLine(name + " is in the way: nothing treated");
  screen::TextColor(15);
  return true;
}

}  // namespace

void StartUp() {
  DefaultTexts();
  S.HeaderFile = "";
  S.HeaderFound = S.SoundOn = S.PatchOn = S.KeepArchiveDate = S.HideVirusMessages = false;
  S.TotalFiles = 0;
  S.Jobs = 1;
  S.FileListPath = "";
  S.TreatAllowed = true;
  CursorOff();
  Lists = ConfigLists{};
  // The area and the program's directory are drives of their own, so that no command
  // names them by their whole host path.
  dos::OwnDrive(dos::CurrentDir());
  std::string dir, name, ext;
  dos::SplitPath(dos::ParamStr(0), &dir, &name, &ext);
  S.HomeDir = dir.empty() ? dir : AddBackslash(dos::OwnDrive(dir));
  S.NoVirusText = "No Virus Found";
  S.VirusFoundText = "VIRUS FOUND !";
  S.VirusActionText = "None !";
  S.ScanCommand = dos::GetEnv("scan");
  S.ComSpec = dos::ComSpecValue();
  if (S.ScanCommand.size() < 2) S.ScanCommand = "SCAN.EXE ";
  S.ScanParams = dos::GetEnv("scanpar");
  S.ConfiguredKind = 0;
  if (S.ScanParams.size() < 2) S.ScanParams = "/A /NOMEM /NOPAUSE /FR /BELL";
  if (ConfigurationFound()) {
    S.ConfigPresent = true;
    ReadConfiguration();
  } else {
    S.ConfigPresent = false;
  }
  if (int n = JobsValue(dos::GetEnv("MORVEL_JOBS"))) S.Jobs = n;
  // Known before the panel shows them.
  ChooseTargetKind();
  Table.Entries.assign(1, TableEntry{});
  Table.EntryCount = 0;
  EarlierConversions.clear();
  Records.clear();
  S.SingleArchivePending = false;
  Table.GainedTotal = Table.LostTotal = 0;
  dos::DateTime now = dos::Now();
  S.StartDate = now;
  S.StartTime = now;
  CheckDirectoryDepth();
  S.MainDir = AddBackslash(dos::CurrentDir());
  S.CurrentArchive = "";
  S.ArchiveDir = "";
  S.CurrentKind = 'Z';
  CheckCommandInterpreter();
  if (dos::GetEnv("MORVEL_SCAN_ALL") == "0") S.ScanAll = false;
  // A rehearsal scans nothing.
  if (dos::ParamCount() <= 5 && !S.DryRun) ProbeScanner(WalkFiles());
  S.TempDir = S.MainDir + "TEMPMVX";
  MakeWorkDir();
  if (AheadLeft()) S.WorkDirBlocked = true;
}

void RemoveWorkDir() {
  int error = S.MainDir.size() <= 2 ? dos::ChangeDir("\\") : dos::ChangeDir(S.MainDir);
  if (error) ShowDirChangeError();
  RemoveHeldWorkDir();
}

void ShowUsage() {
  std::string line(75, '\xC4');
  auto row = [](const std::string& text) {
    std::string inner = " " + text;
    return "\xB3" + inner + std::string(75 - inner.size(), ' ') + "\xB3";
  };
  std::string box = "\r\n\r\n\xDA" + line + "\xBF\r\n" +
                    row("Parameter 1: path to archive or conversion type (all directory)") +
                    "\r\n" +
                    row("Parameter 2: op: Z=PKZIP*A=ARC*J=ARJ*O=ZOO*K=PAK*Q=SQZ* L=LHA (def.)") +
                    "\r\n" + row("Parameter 3: s or S if sound wanted. Default : NO sound") +
                    "\r\n" + row("or make a file named MORVEL.MVX (see documentation)") +
                    "\r\n\xC0" + line + "\xD9\r\n\r\nAll decompactors must be accessible to DOS.\r\n\r\n";
  if (AsksForHostHelp()) box += "The manual: man morvel (the configuration file: man morvel.mvx)\r\n";
  screen::WriteRaw(box);
  CursorOn();
  dos::Halt(AsksForHostHelp() ? 0 : 1);
}

int RunMorvel() {
  if (AsksForHelp()) ShowUsage();
  CheckSingleArchive();
  HoldArea();
  StartUp();
  DrawPanel();
  int count = dos::ParamCount();
  bool blocked = AreaBlocked();
  if (!blocked && !S.DryRun) EraseLeftOvers(S.MainDir);
  if (!blocked) {
    if (count == 0) {
      CountFiles();
      WalkDirectory();
    } else if (count <= 5) {
      ChooseMode();
    }
  }
  if (S.SingleArchivePending) ConvertInHand(0);
  CloseRecord();
  if (S.DryRun) {
    SayDryRunEnd();
    SayFarewell();
    return blocked ? kNothingTreatedExit : 0;
  }
  RunReport();
  SayUnscanned();
  if (!S.WorkDirBlocked) RemoveWorkDir();
  if (S.PatchOn) PatchFileList();
  SayFarewell();
  return blocked ? kNothingTreatedExit : ScanExitCode();
}

}  // namespace morvel
