/*
 * Keeps a directory open and works on its entries relative to the descriptor, so that renaming or
 * replacing its path does not redirect the work. Opening and making both end in Hold, which
 * records the device and inode that are compared before a directory is removed by name. Granting
 * access and clearing walk the tree depth first, one open descriptor per level, and stop at the
 * first failure. Changes made here to the held directory's entries are followed, in several
 * methods, by dropping its kept listing.
 */
#include "platform/host/held_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/dir_listing.h"
#include "platform/host/passed_dir.h"

namespace dos {

namespace {

// O_NOFOLLOW refuses a link only as the last component of a path; links earlier in it are still
// followed.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads errno, so nothing that may change it can come between the failed call and this one.
std::string Why(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// The names inside the directory, "." and ".." left out; false when it cannot be read.
bool EntryNames(int dirFd, std::vector<std::string>* names) {
  // Opened anew instead of duplicated: closedir closes what it is given, and a duplicate would
  // share its read position with dirFd.
  int fd = openat(dirFd, ".", kDirFlags);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return true;
}

// Adds `bits` to the mode of the entry `name` (a file or directory, never a link): the
// entry is opened as a path without following a link, and its mode is changed through
// that handle, so a link put in its place meanwhile is never followed.
bool AddMode(int dirFd, const std::string& name, mode_t bits) {
  // O_PATH needs no rights on the entry itself, so even one of mode 0 can be opened. Such a handle
  // does not work with fchmod, hence the chmod through /proc.
  int fd = openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  // A file of mode 0444 given read and write for the owner becomes 0644. A link is left alone and
  // counts as success.
  if (ok && !S_ISLNK(st.st_mode) && (st.st_mode & bits) != bits)
    ok = chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), (st.st_mode | bits) & 07777) == 0;
  // The caller builds its message from errno, which close may overwrite.
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

// What lies at `name` inside the directory, a link not followed; false when nothing.
bool EntryKind(int dirFd, const std::string& name, mode_t* kind) {
  struct stat st;
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  *kind = st.st_mode & S_IFMT;
  return true;
}

// Opens the subdirectory `name`, given the owner's rights first.
int OpenSub(int dirFd, const std::string& name) {
  // The rights come first: listing the directory needs read, and removing its entries needs write
  // and search.
  if (!AddMode(dirFd, name, S_IRWXU)) return -1;
  return openat(dirFd, name.c_str(), kDirFlags);
}

bool AccessBelow(int dirFd, const std::string& shown, std::string* error) {
  std::vector<std::string> names;
  if (!EntryNames(dirFd, &names)) return *error = Why("read", shown), false;
  for (const std::string& name : names) {
    mode_t kind = 0;
    // An entry that has vanished since the names were read is skipped, not an error.
    if (!EntryKind(dirFd, name, &kind) || kind == S_IFLNK) continue;
    std::string path = shown + "/" + name;
    if (kind != S_IFDIR) {
      if (kind == S_IFREG && !AddMode(dirFd, name, S_IRUSR | S_IWUSR))
        return *error = Why("give the owner access to", path), false;
      continue;
    }
    int sub = OpenSub(dirFd, name);
    if (sub < 0) return *error = Why("give the owner access to", path), false;
    bool ok = AccessBelow(sub, path, error);
    close(sub);
    if (!ok) return false;
  }
  return true;
}

// Empties the directory but leaves it standing. The names are collected before anything is
// removed, so the reading is not disturbed by the removals.
bool ClearBelow(int dirFd, const std::string& shown, std::string* error) {
  std::vector<std::string> names;
  if (!EntryNames(dirFd, &names)) return *error = Why("read", shown), false;
  for (const std::string& name : names) {
    mode_t kind = 0;
    if (!EntryKind(dirFd, name, &kind)) continue;
    std::string path = shown + "/" + name;
    if (kind == S_IFDIR) {
      int sub = OpenSub(dirFd, name);
      if (sub < 0) return *error = Why("open", path), false;
      bool ok = ClearBelow(sub, path, error);
      close(sub);
      if (!ok) return false;
    }
    // A link is unlinked itself, its target untouched. ENOENT means that someone else removed the
    // entry first, which is just as good.
    if (unlinkat(dirFd, name.c_str(), kind == S_IFDIR ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
      return *error = Why("remove", path), false;
  }
  return true;
}

}  // namespace

// Changes what lies below hostDir, not the mode of hostDir itself, which must already be readable.
bool GiveOwnerAccessBelow(const std::string& hostDir, std::string* error) {
  int fd = open(hostDir.c_str(), kDirFlags);
  if (fd < 0) return *error = Why("open", hostDir), false;
  bool ok = AccessBelow(fd, hostDir, error);
  close(fd);
  return ok;
}

HeldDir::~HeldDir() { Close(); }

void HeldDir::Close() {
  // Withdrawn before the close, because the descriptor's number may be given to another file right
  // after it.
  if (handedDown_) PassWorkDir(-1, "");
  handedDown_ = false;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool HeldDir::HandDown(std::string* error) {
  // Clears close-on-exec, so that the descriptor stays open in programs started from here.
  if (fcntl(fd_, F_SETFD, 0) != 0) return *error = Why("hand down", path_), false;
  PassWorkDir(fd_, path_);
  handedDown_ = true;
  return true;
}

bool HeldDir::Open(const std::string& hostPath, std::string* error) {
  Close();
  return Hold(open(hostPath.c_str(), kDirFlags), hostPath, error);
}

bool HeldDir::Make(const std::string& hostPath, std::string* error) {
  Close();
  // mkdir fails when anything exists at the path, so an existing directory is never taken over.
  if (mkdir(hostPath.c_str(), 0777) != 0) return *error = Why("make", hostPath), false;
  if (!Open(hostPath, error)) return false;
  // The path could be replaced between mkdir and open, so the owner of what was opened is checked.
  if (Mine()) return true;
  *error = hostPath + " has been replaced by a directory of another user's";
  Close();
  return false;
}

bool HeldDir::MakeInside(const std::string& name, HeldDir* made, std::string* error) const {
  made->Close();
  std::string path = path_ + "/" + name;
  if (mkdirat(fd_, name.c_str(), 0777) != 0) return *error = Why("make", path), false;
  return made->Hold(openat(fd_, name.c_str(), kDirFlags), path, error);
}

// Takes ownership of `fd`. It may be -1 from a failed open, whose errno must then still be in
// place for the message.
bool HeldDir::Hold(int fd, const std::string& path, std::string* error) {
  path_ = path;
  fd_ = fd;
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    *error = errno == ELOOP || errno == ENOTDIR ? path + " is a link or not a directory" : Why("open", path);
    Close();
    return false;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

bool HeldDir::Mine() const {
  struct stat st;
  return fd_ >= 0 && fstat(fd_, &st) == 0 && st.st_uid == geteuid();
}

// /proc/self is whichever process uses the path, so a child can use it only if it has inherited
// the descriptor.
std::string HeldDir::Through() const { return "/proc/self/fd/" + std::to_string(fd_); }

// The open descriptor keeps the inode from being reused, so equal device and inode numbers mean
// the same directory.
bool HeldDir::StillAt(std::string* why) const {
  struct stat st;
  if (lstat(path_.c_str(), &st) != 0) return *why = path_ + " is gone", false;
  if (S_ISLNK(st.st_mode)) return *why = path_ + " has been replaced by a link", false;
  if (st.st_dev != device_ || st.st_ino != inode_)
    return *why = path_ + " has been replaced by another " + (S_ISDIR(st.st_mode) ? "directory" : "file"), false;
  return true;
}

bool HeldDir::Enter(std::string* error) const {
  if (fchdir(fd_) == 0) return true;
  *error = Why("enter", path_);
  return false;
}

bool HeldDir::GiveOwnerAccess(std::string* error) const {
  bool ok = AccessBelow(fd_, path_, error);
  // ForgetDirectoryOf drops the part before the last slash: "/tmp/w/." names /tmp/w, where
  // "/tmp/w" would name /tmp. It runs after a failure too, since some entries may have changed.
  ForgetDirectoryOf(path_ + "/.");
  return ok;
}

bool HeldDir::Clear(std::string* error) const {
  bool ok = ClearBelow(fd_, path_, error);
  ForgetDirectoryOf(path_ + "/.");
  return ok;
}

bool HeldDir::TakeEntriesOf(const std::string& hostDir, std::string* error) const {
  int from = open(hostDir.c_str(), kDirFlags);
  std::vector<std::string> names;
  bool ok = from >= 0 && EntryNames(from, &names);
  if (!ok) *error = Why("read", hostDir);
  for (size_t i = 0; ok && i < names.size(); ++i) {
    // A name already present here makes the move fail instead of being overwritten. Entries moved
    // before a failure stay moved, and a move between file systems fails with EXDEV.
    ok = renameat2(from, names[i].c_str(), fd_, names[i].c_str(), RENAME_NOREPLACE) == 0;
    if (!ok) *error = Why("move into " + path_ + ":", hostDir + "/" + names[i]);
  }
  if (from >= 0) close(from);
  ForgetDirectoryOf(path_ + "/.");
  return ok;
}

int HeldDir::EraseEntry(const std::string& name) const {
  int result = unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
  ForgetDirectoryOf(path_ + "/.");
  return result;
}

int HeldDir::Remove() const {
  std::string why;
  // EXDEV also stands for a path that is gone or now holds something else.
  if (!StillAt(&why)) return EXDEV;
  int result = rmdir(path_.c_str()) == 0 ? 0 : errno;
  // No "/." here: the entry disappears from the parent, so the parent's listing is the one to
  // drop.
  ForgetDirectoryOf(path_);
  return result;
}

int HeldDir::RemoveInside(const std::string& name, const HeldDir& sub) const {
  struct stat st;
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode) || st.st_dev != sub.device_ || st.st_ino != sub.inode_) return EXDEV;
  return unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Best effort: errors are discarded, and the directory is removed only once it has been emptied,
// as rmdir requires.
void RemoveHostTree(const std::string& hostDir) {
  HeldDir dir;
  std::string error;
  if (dir.Open(hostDir, &error) && dir.Clear(&error)) dir.Remove();
}

}  // namespace dos
