#include "platform/dos/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/host/dir_listing.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_tree.h"

namespace dos {

namespace {

int64_t fixedFree = -1;

int Fail(bool forPath = false) { return ErrorFromErrno(errno, forPath); }

// DOS refuses to write a read-only file whoever asks, root included.
bool IsReadOnly(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

int OpenHost(DosFile& file, const std::string& host, int flags) {
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  if (stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kAccessDenied;
  // A file written is never reached through a link (dangling ones included): whoever owns
  // the directory could otherwise steer the write anywhere. A new one is made exclusively.
  bool writes = (flags & O_ACCMODE) != O_RDONLY;
  if (writes) flags |= O_NOFOLLOW;
  int fd = open(host.c_str(), (flags & O_CREAT ? flags | O_EXCL : flags) | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST && (flags & O_CREAT)) fd = open(host.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
  if (fd < 0 && writes && errno == ELOOP) return kAccessDenied;
  if (fd < 0) return Fail(errno == ENOENT && access(host.substr(0, host.rfind('/')).c_str(), F_OK) != 0);
  file.fd = fd;
  return 0;
}

}  // namespace

int OpenRead(DosFile& file, const std::string& dosPath) {
  return OpenHost(file, ResolveHost(dosPath), O_RDONLY);
}

int OpenReadWrite(DosFile& file, const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  if (IsReadOnly(host)) return kAccessDenied;
  return OpenHost(file, host, O_RDWR);
}

int Create(DosFile& file, const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  if (IsReadOnly(host)) return kAccessDenied;
  int result = OpenHost(file, host, O_RDWR | O_CREAT | O_TRUNC);
  ForgetDirectoryOf(host);
  return result;
}

int Read(DosFile& file, void* buffer, size_t size, size_t* got) {
  size_t total = 0;
  while (total < size) {
    ssize_t n = read(file.fd, static_cast<char*>(buffer) + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return file.fd < 0 ? kFileNotOpen : kDiskRead;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  *got = total;
  return 0;
}

int Write(DosFile& file, const void* data, size_t size) {
  size_t total = 0;
  while (total < size) {
    ssize_t n = write(file.fd, static_cast<const char*>(data) + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return file.fd < 0 ? kFileNotOpen : Fail();
    }
    total += static_cast<size_t>(n);
  }
  return 0;
}

int Write(DosFile& file, const std::string& data) { return Write(file, data.data(), data.size()); }

int Seek(DosFile& file, int64_t offset) {
  return lseek(file.fd, offset, SEEK_SET) < 0 ? kDiskRead : 0;
}

int SeekEnd(DosFile& file) { return lseek(file.fd, 0, SEEK_END) < 0 ? kDiskRead : 0; }

int Size(DosFile& file, int64_t* size) {
  struct stat st;
  if (fstat(file.fd, &st) != 0) return kFileNotOpen;
  *size = st.st_size;
  return 0;
}

int Close(DosFile& file) {
  if (file.fd < 0) return kFileNotOpen;
  int result = close(file.fd) == 0 ? 0 : Fail();
  file.fd = -1;
  return result;
}

void CloseUnwritten(DosFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

bool IsLink(const std::string& dosPath) {
  struct stat st;
  return lstat(ResolveHost(dosPath).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string LinkedFile(const std::string& dosPath) {
  char real[PATH_MAX];
  return realpath(ResolveHost(dosPath).c_str(), real) ? real : "";
}

int Erase(const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(true);
  if (S_ISDIR(st.st_mode) || IsReadOnly(host)) return kAccessDenied;
  int result = unlink(host.c_str()) == 0 ? 0 : Fail();
  ForgetDirectoryOf(host);
  return result;
}

int Rename(const std::string& from, const std::string& to) {
  return RenameHost(ResolveHost(from), ResolveHost(to));
}

int RenameHost(const std::string& source, const std::string& target) {
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) return Fail(true);
  if (IsReadOnly(target)) return kAccessDenied;
  int result = rename(source.c_str(), target.c_str()) == 0 ? 0 : Fail();
  ForgetDirectoryOf(source);
  ForgetDirectoryOf(target);
  return result;
}

int MakeDir(const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  int result = mkdir(host.c_str(), 0755) == 0 ? 0 : Fail(true);
  ForgetDirectoryOf(host);
  return result;
}

int RemoveDir(const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) {
    struct stat a, b;
    if (stat(cwd, &a) == 0 && stat(host.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
        a.st_dev == b.st_dev)
      return kCurrentDir;
  }
  int result = rmdir(host.c_str()) == 0 ? 0 : Fail(true);
  ForgetDirectoryOf(host);
  return result;
}

bool DirectoryIsEmpty(const std::string& dosPath) {
  std::vector<std::string> names;
  std::string reason;
  return !HostDirNames(ResolveHost(dosPath), &names, &reason) || names.empty();
}

std::vector<std::string> HostEntryNames(const std::string& dosPath) {
  std::vector<std::string> names;
  std::string host = ResolveHost(dosPath), unread;
  // A directory that cannot be read has no names to show.
  static_cast<void>(HostDirNames(host, &names, &unread));
  for (std::string& name : names)
    if (IsHostDirectory(JoinHostPath(host, name))) name += "/";
  std::sort(names.begin(), names.end());
  return names;
}

int GetAttributes(const std::string& dosPath, uint8_t* attributes) {
  return GetHostAttributes(ResolveHost(dosPath), attributes);
}

int GetHostAttributes(const std::string& hostPath, uint8_t* attributes) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return Fail(true);
  *attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (!(st.st_mode & S_IWUSR)) *attributes |= kAttrReadOnly;
  return 0;
}

int SetReadOnly(const std::string& dosPath, bool readOnly) {
  return SetHostReadOnly(ResolveHost(dosPath), readOnly);
}

int SetHostReadOnly(const std::string& hostPath, bool readOnly) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return Fail(true);
  mode_t mode = readOnly ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : st.st_mode | S_IWUSR;
  if (mode == st.st_mode) return 0;  // already so: nothing to write
  return chmod(hostPath.c_str(), mode & 07777) == 0 ? 0 : Fail();
}

int SetFileTime(const std::string& dosPath, uint32_t packedTime) {
  time_t t = HostFromPacked(packedTime);
  struct timeval times[2] = {{t, 0}, {t, 0}};
  return utimes(ResolveHost(dosPath).c_str(), times) == 0 ? 0 : Fail(true);
}

uint64_t DiskFree() {
  if (fixedFree >= 0) return static_cast<uint64_t>(fixedFree);
  struct statvfs vfs;
  if (statvfs(".", &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

void SetDiskFreeForTest(int64_t bytes) { fixedFree = bytes; }

}  // namespace dos
