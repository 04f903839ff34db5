/*
 * Turns stored names into relative paths and carries out file operations on such paths below one
 * open directory. Nearly every operation goes through OpenDirectories, which checks the parts and
 * walks them one descriptor at a time, and then acts on the last part relative to the descriptor
 * it got. Because no full path is looked up again after the walk, a directory swapped for a link
 * meanwhile does not change where the operation lands. Open has to succeed before the other
 * methods are used.
 */
#include "platform/host/confined_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/host_file.h"

namespace dos {

namespace {

// Keeps empty parts, so that the caller can refuse them: "/x" gives "" and "x", "a//b" gives "a",
// "" and "b". Even an empty path gives one part, so the result is never empty.
std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

bool SetTime(int fd, time_t mtime) {
  if (mtime < 0) return true;
  // The first entry is the access time, left as it is; the second is the modification time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
  return futimens(fd, times) == 0;
}

}  // namespace

std::string ConfinedPath(const std::string& storedName) {
  std::string name = storedName;
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  std::string result, part;
  auto flush = [&] {
    // A ".." is dropped without taking back the part before it: "a/../../b" becomes "a/b", not
    // "b".
    if (!part.empty() && part != "." && part != "..") {
      if (!result.empty()) result += '/';
      result += part;
    }
    part.clear();
  };
  for (char c : name) {
    if (c == '/' || c == '\\') flush();
    else part += c;
  }
  // The last part has no separator after it to flush it.
  flush();
  return result;
}

ConfinedDir::~ConfinedDir() {
  if (root_ >= 0) close(root_);
}

bool ConfinedDir::Open(const std::string& destDir, std::string* error) {
  // No O_NOFOLLOW here: the destination itself may be a link; only the parts below it may not.
  root_ = open(destDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) {
    *error = "cannot open the destination " + destDir + ": " + std::strerror(errno);
    return false;
  }
  rootPath_ = destDir;
  return true;
}

int ConfinedDir::OpenDirectories(const std::string& relativePath, bool all, std::string* leaf,
                                 std::string* error, bool make) {
  std::vector<std::string> parts = Parts(relativePath);
  // All parts are checked before the first is opened, so a refused path leaves no directories
  // behind.
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") {
      *error = "refusing the path \"" + relativePath + "\": it does not stay inside " + rootPath_;
      return -1;
    }
  }
  if (!all) {
    *leaf = parts.back();
    parts.pop_back();
  }
  // The walk closes each descriptor as it moves down; starting from a duplicate keeps root_ open
  // for the next call.
  int fd = dup(root_);
  std::string done;
  for (const std::string& part : parts) {
    done += (done.empty() ? "" : "/") + part;
    int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && make) {
      // EEXIST is no failure: something else made the name in between, and the second openat
      // decides whether it is a real directory.
      if (mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
        *error = "cannot create " + rootPath_ + "/" + done + ": " + std::strerror(errno);
        close(fd);
        return -1;
      }
      next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // The message is built before close, which could change errno.
    if (next < 0) {
      *error = errno == ELOOP || errno == ENOTDIR
                   ? rootPath_ + "/" + done + " is a link or not a directory; nothing is written through it"
                   : "cannot open " + rootPath_ + "/" + done + ": " + std::strerror(errno);
      close(fd);
      return -1;
    }
    close(fd);
    fd = next;
  }
  return fd;
}

// Constructor and destructor are defined here because the header only declares PendingHostFile,
// and unique_ptr needs the whole type to delete it.
ConfinedFile::ConfinedFile() : file_(std::make_unique<PendingHostFile>()) {}

ConfinedFile::~ConfinedFile() {
  file_.reset();  // its temporary file is removed through dir_
  if (dir_ >= 0) close(dir_);
}

bool ConfinedFile::Write(const void* data, size_t size, std::string* error) { return file_->Write(data, size, error); }

bool ConfinedFile::Commit(std::string* error) { return file_->Commit(error); }

bool ConfinedDir::OpenFile(const std::string& relativePath, time_t mtime, ConfinedFile* file, std::string* error) {
  std::string leaf;
  // The descriptor passes to the file, whose destructor closes it; the ConfinedFile must therefore
  // be a fresh one, or the descriptor it held would be lost.
  file->dir_ = OpenDirectories(relativePath, false, &leaf, error);
  if (file->dir_ < 0) return false;
  file->file_->SetModificationTime(mtime);
  return file->file_->OpenAt(file->dir_, leaf, rootPath_ + "/" + relativePath, error);
}

bool ConfinedDir::WriteFile(const std::string& relativePath, const std::string& data, time_t mtime,
                            std::string* error) {
  ConfinedFile file;
  return OpenFile(relativePath, mtime, &file, error) && file.Write(data.data(), data.size(), error) &&
         file.Commit(error);
}

bool ConfinedDir::MakeDirectory(const std::string& relativePath, time_t mtime, std::string* error) {
  std::string unused;
  // The last part is walked like the others, so it is made when missing, and an existing directory
  // just gets the date. Entries made in it later move its time again, so a date meant to last is
  // set after the contents.
  int dir = OpenDirectories(relativePath, true, &unused, error);
  if (dir < 0) return false;
  bool ok = SetTime(dir, mtime);
  if (!ok) *error = "cannot set the date of " + rootPath_ + "/" + relativePath + ": " + std::strerror(errno);
  close(dir);
  return ok;
}

bool ConfinedDir::MoveIn(const std::string& relativePath, const std::string& from, std::string* error) {
  std::string leaf;
  int dir = OpenDirectories(relativePath, false, &leaf, error);
  if (dir < 0) return false;
  // rename replaces the entry of that name without following it, and fails across file systems,
  // leaving `from` where it was.
  bool ok = renameat(AT_FDCWD, from.c_str(), dir, leaf.c_str()) == 0;
  if (!ok) *error = "cannot create " + rootPath_ + "/" + relativePath + ": " + std::strerror(errno);
  close(dir);
  return ok;
}

bool ConfinedDir::Rename(const std::string& relativePath, const std::string& newName, std::string* error) {
  // The new name does not pass through OpenDirectories, so it is checked here: a '/' in it would
  // let renameat reach another directory.
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos) {
    *error = "refusing the name \"" + newName + "\" for " + rootPath_ + "/" + relativePath;
    return false;
  }
  std::string leaf;
  int dir = OpenDirectories(relativePath, false, &leaf, error, false);
  if (dir < 0) return false;
  bool ok = renameat(dir, leaf.c_str(), dir, newName.c_str()) == 0;
  if (!ok) *error = "cannot rename " + rootPath_ + "/" + relativePath + " to " + newName + ": " + std::strerror(errno);
  close(dir);
  return ok;
}

bool ConfinedDir::Stat(const std::string& relativePath, struct stat* st) {
  std::string leaf, error;
  int dir = OpenDirectories(relativePath, false, &leaf, &error, false);
  if (dir < 0) return false;
  bool there = fstatat(dir, leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  close(dir);
  return there;
}

bool ConfinedDir::Holds(const std::string& relativePath) {
  struct stat st;
  return Stat(relativePath, &st);
}

bool ConfinedDir::HoldsFile(const std::string& relativePath, uint64_t* size) {
  struct stat st;
  // The mode comes from an lstat, so a link fails the test even when it points to a regular file;
  // *size is then left alone.
  if (!Stat(relativePath, &st) || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

}  // namespace dos
