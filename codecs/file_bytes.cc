#include "codecs/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace codecs {

namespace {
constexpr size_t kWindow = size_t{1} << 16;
constexpr size_t kBehind = 512;
}  // namespace

FileBytes::~FileBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileBytes::Open(const std::string& path, std::string* error) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  size_ = static_cast<size_t>(st.st_size);
  window_.resize(kWindow);
  return true;
}

void FileBytes::Load(size_t at) const {
  have_ = 0;
  if (at >= size_) return;
  // A little before `at` too, as a reader may look back at the start of its record.
  start_ = at - std::min<size_t>(at, kBehind);
  const size_t want = std::min(kWindow, size_ - start_);
  while (have_ < want) {
    const ssize_t n = ::pread(fd_, window_.data() + have_, want - have_, static_cast<off_t>(start_ + have_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return;
    }
    have_ += static_cast<size_t>(n);
  }
}

std::string FileBytes::substr(size_t at, size_t n) const {
  std::string out;
  if (at >= size_) return out;
  n = std::min(n, size_ - at);
  out.reserve(n);
  while (out.size() < n) {
    const size_t from = at + out.size();
    if (from - start_ >= have_) Load(from);
    if (from - start_ >= have_) break;
    const size_t take = std::min(n - out.size(), have_ - (from - start_));
    out.append(reinterpret_cast<const char*>(window_.data() + (from - start_)), take);
  }
  return out;
}

uint32_t GetLe(const FileBytes& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)])) << (8 * i);
  return value;
}

}  // namespace codecs
