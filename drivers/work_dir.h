// The work directory TEMPMVX, held open from the moment the run makes it: every clear,
// change of mode and removal Morvel makes in it goes through that handle, and before and
// after every program the run starts the name is checked to be still that directory. A
// work directory that is no longer the one made (the area's owner renamed it and put a
// link or another directory under its name) stops the run before anything more is touched.
#pragma once
#include <string>

namespace morvel {

// The run stops with this code when the work directory has been replaced.
constexpr int kWorkDirReplacedExit = 14;

// Holds S.TempDir as the run's work directory; false when it is not a directory of its own.
bool HoldWorkDir();
// Stops the run, with a line saying so, when the name no longer leads to the directory held.
void CheckWorkDir();
// Makes the work directory held the current directory.
void EnterHeldWorkDir();
// Gives the owner read and write on everything unpacked (search on directories), so that
// nothing below stops the steps that walk it.
void OpenUpWorkDir();
// Empties the work directory; when it cannot, the log says why for the archive in hand
// and false comes back.
bool EmptyWorkDir();
// Moves everything of the host directory `hostDir` into the work directory; false with the
// reason in *error when something could not move.
bool MoveIntoWorkDir(const std::string& hostDir, std::string* error);
// Removes the file `hostName` directly inside the work directory; a DOS error number.
int EraseInWorkDir(const std::string& hostName);
// Removes the work directory itself at the end of the run.
void RemoveHeldWorkDir();

}  // namespace morvel
