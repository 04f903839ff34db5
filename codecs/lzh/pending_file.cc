#include "codecs/lzh/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace codecs {

namespace {

constexpr size_t kBufferSize = 1 << 16;
std::atomic<unsigned> g_serial{0};

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}

bool PendingFile::Open(const std::string& finalPath, std::string* error) {
  Discard();
  finalPath_ = finalPath;
  written_ = 0;
  buffer_.clear();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = finalPath + ".part" + std::to_string(::getpid()) + "-" +
                            std::to_string(g_serial.fetch_add(1));
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      tempPath_ = candidate;
      return true;
    }
    if (errno != EEXIST) {
      *error = "cannot create " + candidate + ": " + ErrnoText();
      return false;
    }
  }
  *error = "cannot create a temporary file beside " + finalPath;
  return false;
}

bool PendingFile::Drain(std::string* error) {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = "cannot write " + tempPath_ + ": " + ErrnoText();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool PendingFile::Write(const void* data, size_t size, std::string* error) {
  if (fd_ < 0) {
    *error = "write to an output file that is not open";
    return false;
  }
  buffer_.append(static_cast<const char*>(data), size);
  written_ += size;
  if (buffer_.size() >= kBufferSize) return Drain(error);
  return true;
}

bool PendingFile::Commit(std::string* error) {
  if (fd_ < 0) {
    *error = "commit of an output file that is not open";
    return false;
  }
  if (!Drain(error)) return false;
  if (::fsync(fd_) != 0) {
    *error = "cannot flush " + tempPath_ + ": " + ErrnoText();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    *error = "cannot close " + tempPath_ + ": " + ErrnoText();
    return false;
  }
  if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    *error = "cannot rename " + tempPath_ + " to " + finalPath_ + ": " + ErrnoText();
    return false;
  }
  tempPath_.clear();
  return true;
}

}  // namespace codecs
