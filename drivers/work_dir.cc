#include "drivers/work_dir.h"

#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/held_dir.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"

namespace morvel {

namespace {

dos::HeldDir held;

}  // namespace

bool HoldWorkDir() {
  std::string error;
  if (!held.Open(dos::ResolveHost(S.TempDir), &error)) return false;
  // Another user's directory (put in the place of the one just made, or left empty in the
  // area) could gain files between the scan and the pack.
  if (held.Mine() && held.HandDown(&error)) return true;
  held.Close();
  return false;
}

void CheckWorkDir() {
  std::string why;
  if (!held.IsOpen() || held.StillAt(&why)) return;
  std::string text = "The work directory " + S.TempDir + " is no longer the one this run made (" + why +
                     "): the run stops and touches nothing more in it";
  ProblemLog(text);
  screen::TextColor(4);
  StatusLine(text.substr(0, 78));
  screen::TextColor(15);
  CursorOn();
  held.Close();
  dos::Halt(kWorkDirReplacedExit);
}

void EnterHeldWorkDir() {
  CheckWorkDir();
  std::string error;
  if (!held.Enter(&error)) CheckIo(dos::kPathNotFound, S.TempDir);
}

void OpenUpWorkDir() {
  CheckWorkDir();
  std::string error;
  if (!held.GiveOwnerAccess(&error)) ProblemLog(S.CurrentArchive + ": " + error);
}

bool EmptyWorkDir() {
  CheckWorkDir();
  std::string error;
  if (held.Clear(&error)) return true;
  ProblemLog(S.TempDir + " could not be emptied after " + S.CurrentArchive + " (" + error +
             "), kept as found; no further archive is treated");
  S.WorkDirBlocked = true;
  return false;
}

bool MoveIntoWorkDir(const std::string& hostDir, std::string* error) {
  CheckWorkDir();
  return held.TakeEntriesOf(hostDir, error);
}

int EraseInWorkDir(const std::string& hostName) {
  CheckWorkDir();
  int error = held.EraseEntry(hostName);
  return error ? dos::ErrorFromErrno(error) : 0;
}

void RemoveHeldWorkDir() {
  CheckWorkDir();
  int error = held.Remove();
  held.Close();
  if (error) ShowDirChangeError();
}

}  // namespace morvel
