/*
 * Writes output under a temporary name and gives it its final name by a rename. Open creates the
 * temporary file, Write gathers bytes that Drain sends to the descriptor, and Finish drains,
 * dates, syncs and closes before Commit or CommitPlaced does the renaming. A failed system call
 * goes through Fail, which keeps errno and discards the temporary file. SetPlacement hands a
 * placement on through the environment, where PlacementFor reads it back and Place carries it out.
 * A file's identity string tells Place whether the target is still the one to be replaced.
 */
#include "platform/host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/host/dir_listing.h"
#include "platform/host/host_env.h"
#include "platform/host/letters.h"
#include "platform/host/process_control.h"
#include "platform/host/write_limit.h"

namespace dos {

namespace {

constexpr size_t kBufferSize = 1 << 16;

std::string RandomTag() {
  static std::mt19937_64 generator{std::random_device{}()};
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  for (int i = 0; i < 10; ++i) tag += digits[generator() % 36];
  return tag;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // The slash stays, so a name can be appended directly: "a/b" gives "a/", and a bare "b" gives
  // "".
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

PendingHostFile::~PendingHostFile() { Discard(); }

std::string PendingHostFile::HostPathOf(const std::string& name) const {
  // Under a caller's directory the stored names are bare leaves, so the directory part is taken
  // from shownPath_.
  return dirFd_ == AT_FDCWD ? name : DirectoryOf(shownPath_) + name;
}

void PendingHostFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlinkat(dirFd_, tempPath_.c_str(), 0);
    ForgetDirectoryOf(HostPathOf(tempPath_));
    tempPath_.clear();
  }
}

bool PendingHostFile::Fail(const std::string& what, std::string* error) {
  // Saved before Discard, whose close and unlinkat may overwrite errno.
  errno_ = errno;
  *error = what + ": " + std::strerror(errno_);
  Discard();
  return false;
}

bool PendingHostFile::Open(const std::string& finalPath, std::string* error) {
  return OpenAt(AT_FDCWD, finalPath, finalPath, error);
}

bool PendingHostFile::OpenAt(int dirFd, const std::string& leaf, const std::string& shownPath,
                             std::string* error) {
  // Must run before the fields change: it removes an earlier temporary file by the old dirFd_ and
  // shownPath_.
  Discard();
  dirFd_ = dirFd;
  finalPath_ = leaf;
  shownPath_ = shownPath;
  written_ = 0;
  errno_ = 0;
  buffer_.clear();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TempPathBeside(leaf, "");
    // O_EXCL refuses a name that exists in any form, a link included, so the descriptor belongs to
    // a newly made file. Only EEXIST is worth another random tag; a missing directory, say, ends
    // the loop at once.
    int fd = ::openat(dirFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      tempPath_ = candidate;
      ForgetDirectoryOf(HostPathOf(tempPath_));
      return true;
    }
    if (errno != EEXIST) break;
  }
  return Fail("cannot create a temporary file beside " + shownPath, error);
}

bool PendingHostFile::Drain(std::string* error) {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    // An interrupted call wrote nothing and is repeated; a short write just advances `done`, and
    // the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail("cannot write " + shownPath_, error);
    done += static_cast<size_t>(n);
  }
  // With the buffer empty the file holds all written_ bytes, which Patch and Rewind need before
  // they touch it.
  buffer_.clear();
  return true;
}

bool PendingHostFile::Write(const void* data, size_t size, std::string* error) {
  if (fd_ < 0) {
    *error = "write to an output file that is not open";
    return false;
  }
  if (!WriteAllowed(size)) {
    // No system call failed here, so the error number is set by hand.
    errno_ = ENOSPC;
    *error = "cannot write " + shownPath_ + ": the unpack's limit is reached";
    Discard();
    return false;
  }
  buffer_.append(static_cast<const char*>(data), size);
  written_ += size;
  // Small writes are gathered up to 64 KiB. A single write of 200000 bytes goes out at once, while
  // 3 more bytes would wait for the next Drain.
  if (buffer_.size() >= kBufferSize) return Drain(error);
  return true;
}

bool PendingHostFile::Patch(uint64_t offset, const void* data, size_t size, std::string* error) {
  // Compared by subtraction because offset + size could wrap. With 100 bytes written, offset 90
  // and size 20 fail, as 20 > 100 - 90.
  if (fd_ < 0 || offset > written_ || size > written_ - offset) {
    *error = "patch outside what was written to " + shownPath_;
    return false;
  }
  // The range may still lie in the buffer. pwrite then leaves the descriptor's position at the
  // end, so the next Write still appends.
  if (!Drain(error)) return false;
  const auto* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail("cannot write " + shownPath_, error);
    done += static_cast<size_t>(n);
  }
  return true;
}

bool PendingHostFile::Rewind(uint64_t size, std::string* error) {
  if (fd_ < 0 || size > written_) {
    *error = "rewind past what was written to " + shownPath_;
    return false;
  }
  if (!Drain(error)) return false;
  // ftruncate does not move the position; without the lseek the next write would land at the old
  // end and leave a gap of zeros.
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0)
    return Fail("cannot write " + shownPath_, error);
  written_ = size;
  return true;
}

bool PendingHostFile::Commit(std::string* error) {
  if (!Finish(error)) return false;
  // rename replaces a link of that name, never what it points to; a directory stays.
  if (::renameat(dirFd_, tempPath_.c_str(), dirFd_, finalPath_.c_str()) != 0)
    return Fail("cannot rename a temporary file onto " + shownPath_, error);
  ForgetDirectoryOf(HostPathOf(finalPath_));
  // The temporary name is gone after the rename; clearing it keeps Discard from trying to unlink
  // it.
  tempPath_.clear();
  return true;
}

bool PendingHostFile::CommitPlaced(const Placement& placement, bool* aside, std::string* error) {
  *aside = false;
  if (!Finish(error)) return false;
  bool placed = Place(HostPathOf(tempPath_), placement, aside, error);
  if (placed || *aside) tempPath_.clear();  // else the temporary file goes with this one
  // Place reports no error number, so a refusal of whatever cause is given as EEXIST.
  if (!placed) errno_ = EEXIST;
  return placed;
}

bool PendingHostFile::Finish(std::string* error) {
  if (fd_ < 0) {
    *error = "commit of an output file that is not open";
    return false;
  }
  // The data goes out before the date is set, since a later write would move the modification time
  // again.
  if (!Drain(error)) return false;
  if (mtime_ >= 0) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {mtime_, 0}};
    if (::futimens(fd_, times) != 0) return Fail("cannot set the date of " + shownPath_, error);
  }
  if (::fsync(fd_) != 0) return Fail("cannot flush " + shownPath_, error);
  struct stat written, there;
  // Device and inode are taken from the open descriptor, which still means our file whatever the
  // name now leads to.
  if (::fstat(fd_, &written) != 0) return Fail("cannot write " + shownPath_, error);
  const int fd = fd_;
  // Cleared before close, so that Fail and its Discard do not close the same number twice.
  fd_ = -1;
  if (::close(fd) != 0) return Fail("cannot write " + shownPath_, error);
  // What took the temporary name meanwhile (a link planted there) is not given the final
  // name, whichever way it is given.
  if (::fstatat(dirFd_, tempPath_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      (there.st_dev != written.st_dev || there.st_ino != written.st_ino)) {
    // Fail reads errno, and no call has set it for a mismatch. Discard then unlinks whatever holds
    // the temporary name.
    errno = EEXIST;
    return Fail("cannot rename a temporary file onto " + shownPath_, error);
  }
  return true;
}

bool WriteHostFileWhole(const std::string& path, const std::string& data, std::string* error) {
  PendingHostFile file;
  return file.Open(path, error) && file.Write(data.data(), data.size(), error) && file.Commit(error);
}

std::string TempPathBeside(const std::string& path, const std::string& ext) {
  // For "/a/OUT.ZIP" and ".zip" this gives "/a/.mvtmp-", ten random characters and ".zip"; nothing
  // is created. Staying in the same directory lets a later rename work without crossing file
  // systems.
  return DirectoryOf(path) + ".mvtmp-" + RandomTag() + ext;
}

bool RenameOnto(const std::string& from, const std::string& to, std::string* error) {
  bool ok = ::rename(from.c_str(), to.c_str()) == 0;
  if (!ok) *error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
  ForgetDirectoryOf(from);
  ForgetDirectoryOf(to);
  return ok;
}

bool RenameToNew(const std::string& from, const std::string& to, bool* taken, std::string* error) {
  int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // link also fails with EEXIST when `to` exists, so the rule against replacing holds. For a
    // moment the file has both names.
    rc = ::link(from.c_str(), to.c_str());
    if (rc == 0) ::unlink(from.c_str());
  }
  *taken = rc != 0 && errno == EEXIST;
  if (rc != 0) *error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
  ForgetDirectoryOf(from);
  ForgetDirectoryOf(to);
  return rc == 0;
}

std::string FileIdentity(const std::string& hostPath) {
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) != 0) return "";
  // Size and nanosecond time reveal a rewrite in place, which keeps the inode. The change time is
  // left out, so a mere rename does not alter the identity.
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

namespace {

const char kPlaceVariable[] = "MORVEL_PLACE";

// In the place of the file of identity `replaces`: checked right before the exchange, and
// after it on what came out (swapped back when the file changed in between).
bool Exchange(const std::string& made, const std::string& target, const std::string& replaces, std::string* error) {
  std::string now = FileIdentity(target);
  bool taken = false;
  // Gone (the SQZ packer updates the archive in hand and moves it): nothing is replaced.
  if (now.empty()) return RenameToNew(made, target, &taken, error);
  // Returns without a message; Place writes one for a failed replacement.
  if (now != replaces) return false;
  RunTestHook("MORVEL_TEST_PLACE_HOOK", target);
  if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    return RenameOnto(made, target, error);  // no exchange on this file system
  }
  // After the exchange the old file lies under `made`. If its identity still fits, it is deleted;
  // if not, the two names are swapped back.
  if (FileIdentity(made) == replaces) {
    ::unlink(made.c_str());
    ForgetDirectoryOf(target);
    return true;
  }
  ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
  ForgetDirectoryOf(target);
  return false;
}

}  // namespace

void SetPlacement(const Placement& placement) {
  // Three fields joined by newlines, in the order PlacementFor splits them. An empty target makes
  // an empty value, which removes the variable.
  std::string value = placement.target.empty() ? "" : placement.target + '\n' + placement.replaces + '\n' + placement.aside;
  SetEnv(kPlaceVariable, value);
}

bool PlacementFor(const std::string& target, Placement* placement) {
  const char* value = std::getenv(kPlaceVariable);
  if (!value || !*value) return false;
  std::string text = value;
  // With no newline at all, first + 1 wraps to 0 and the second search fails too, so the value is
  // refused below.
  size_t first = text.find('\n'), second = text.find('\n', first + 1);
  // The copy spells the name as its source does: the case may differ.
  if (second == std::string::npos || UpperCase(text.substr(0, first)) != UpperCase(target)) return false;
  *placement = {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
  return true;
}

bool Place(const std::string& made, const Placement& placement, bool* aside, std::string* error) {
  *aside = false;
  bool taken = false;
  if (placement.replaces.empty() ? RenameToNew(made, placement.target, &taken, error)
                                 : Exchange(made, placement.target, placement.replaces, error))
    return true;
  // A new name that failed for another reason than being taken, such as a missing directory, keeps
  // RenameToNew's message and is not tried aside.
  if (!placement.replaces.empty() || taken) {
    *error = placement.target + " changed while its new archive was made";
    if (!placement.aside.empty() && RenameToNew(made, placement.aside, &taken, error)) *aside = true;
  }
  return false;
}

std::string MakeTempDirectory(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the X letters in `pattern` itself, so the same string is the answer.
  return ::mkdtemp(pattern.data()) ? pattern : "";
}

bool GetModificationTime(const std::string& path, time_t* mtime) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  *mtime = st.st_mtime;
  return true;
}

bool SetModificationTime(const std::string& path, time_t mtime) {
  // The access time is left as it is, and a link gets the date itself rather than what it points
  // to.
  struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

}  // namespace dos
