// A directory held open from the moment it is made: what is done in it reaches that very
// directory whatever becomes of its name. It is opened once without following a link;
// every walk, change of mode and removal below it goes relative to that handle
// (openat/unlinkat), never by a path looked up again, and no link below it is followed.
// Whoever can rename entries beside it (the owner of a file area, while root works in
// it) can replace its name by a link or another directory: StillAt says so.
#pragma once
#include <string>

namespace dos {

// Gives every file below the directory hostDir the owner's read and write, every directory
// read, write and search as well; links are left alone and never followed.
bool GiveOwnerAccessBelow(const std::string& hostDir, std::string* error);
// Removes the directory hostDir and everything below it, as HeldDir's Clear and Remove do.
void RemoveHostTree(const std::string& hostDir);

class HeldDir {
 public:
  HeldDir() = default;
  ~HeldDir();
  HeldDir(const HeldDir&) = delete;
  HeldDir& operator=(const HeldDir&) = delete;

  // Opens hostPath, which must be a directory and not a link.
  bool Open(const std::string& hostPath, std::string* error);
  // Makes the directory hostPath (none of that name there before) and holds it; false when
  // what it then opens is not this user's own (another put in its place meanwhile).
  bool Make(const std::string& hostPath, std::string* error);
  // Makes the directory `name` inside it (none of that name there before) and holds that
  // one in *made, its path this one's and the name.
  bool MakeInside(const std::string& name, HeldDir* made, std::string* error) const;
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Whether the directory held belongs to the user this process acts as.
  bool Mine() const;
  const std::string& Path() const { return path_; }
  // The handle itself, to be handed to one program (platform/host/host_process.h).
  int Handle() const { return fd_; }
  // A path of this process that leads through the handle to the directory held, whatever
  // became of its name: for this process's own opens below it, never for another process.
  std::string Through() const;

  // Whether its path still names the directory held (not a link, not another directory);
  // *why says what is there instead.
  bool StillAt(std::string* why) const;
  // Hands it down to every program this process starts from now until it is closed: they
  // reach it through the inherited handle, never by its name (dos::PassWorkDir).
  bool HandDown(std::string* error);
  // Makes it the current directory.
  bool Enter(std::string* error) const;
  // Gives every file below it the owner's read and write, every directory read, write
  // and search as well; links are left alone.
  bool GiveOwnerAccess(std::string* error) const;
  // Removes everything inside it (the directory itself stays); a link is removed, never
  // followed. A directory that denies its owner is given the owner's rights first.
  bool Clear(std::string* error) const;
  // Moves every entry of the directory hostDir (on the same file system) into it, none over
  // an entry there; what had moved when one cannot stays moved.
  bool TakeEntriesOf(const std::string& hostDir, std::string* error) const;
  // Removes the file (or link) `name` directly inside it; the errno of a failure, 0.
  int EraseEntry(const std::string& name) const;
  // Removes the directory itself, if its path still names it; the errno of a failure, 0.
  int Remove() const;
  // Removes the directory `name` directly inside it, if that is still the (empty) directory
  // `sub` holds; the errno of a failure, 0.
  int RemoveInside(const std::string& name, const HeldDir& sub) const;

 private:
  int fd_ = -1;
  bool handedDown_ = false;
  std::string path_;
  unsigned long device_ = 0, inode_ = 0;

  bool Hold(int fd, const std::string& path, std::string* error);
};

}  // namespace dos
