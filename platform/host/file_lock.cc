/*
 * Holds a file open under two exclusive locks and reads and extends it through that same
 * descriptor. Taking the locks with a time limit means repeating a non-blocking try until it
 * succeeds, fails for a reason other than contention, or time runs out. The size, read and append
 * calls use the descriptor, so they need a successful take first.
 */
#include "platform/host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>


namespace dos {

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (fd_ >= 0) close(fd_);  // both locks go with the last descriptor of the description
  fd_ = -1;
}

bool FileLock::Lock(const std::string& hostPath, bool* busy, std::string* error) {
  Release();
  *busy = false;
  fd_ = open(hostPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot open " + hostPath + " to lock it: " + std::strerror(errno);
    return false;
  }
  // Zeroed because F_OFD_SETLK refuses a lock whose l_pid is not 0.
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however it grows
  int rc;
  while ((rc = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  // Tried only once the flock is held; if it fails, the Release below closes the descriptor and so
  // gives up the flock too.
  if (rc == 0)
    while ((rc = fcntl(fd_, F_OFD_SETLK, &whole)) != 0 && errno == EINTR) {
    }
  if (rc == 0) return true;
  *busy = errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES;
  *error = "cannot lock " + hostPath + ": " + std::strerror(errno);
  // Released after errno has been read, since close may change it.
  Release();
  return false;
}

bool FileLock::Take(const std::string& hostPath, int waitSeconds, std::string* error) {
  // Neither lock can be waited for with a limit, so the free moment is looked for.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  for (bool busy;;) {
    if (Lock(hostPath, &busy, error)) return true;
    if (!busy) return false;
    // Checked after a try, so a wait of 0 seconds still makes one attempt.
    if (std::chrono::steady_clock::now() >= until) {
      *error = "cannot lock " + hostPath + ": another program held it for " + std::to_string(waitSeconds) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool FileLock::TryTake(const std::string& hostPath, std::string* error) {
  bool busy;
  return Lock(hostPath, &busy, error);
}

int64_t FileLock::Size() const {
  struct stat st;
  return fd_ >= 0 && fstat(fd_, &st) == 0 ? st.st_size : -1;
}

bool FileLock::ReadFrom(int64_t offset, std::string* bytes) const {
  bytes->clear();
  char block[1 << 16];
  for (;;) {
    ssize_t n = pread(fd_, block, sizeof block, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes->append(block, static_cast<size_t>(n));
    offset += n;
  }
}

bool FileLock::Append(const std::string& bytes, std::string* error) {
  // The end is looked up once: at 100 bytes, after a short write of 30, the next piece goes to
  // 130. A failure leaves the pieces already written in the file.
  int64_t at = Size();
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, at + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || at < 0) {
      *error = std::string("cannot add to the file list: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace dos
