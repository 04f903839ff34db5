#include "codecs/member.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace codecs {

namespace {

// The bytes of an open file from where it stands to its end, 64 KiB at a time. The
// buffer is not zeroed first: a pack of many small files would pay that for every one.
bool ReadFileInPieces(int fd, const std::function<void(const uint8_t*, size_t)>& piece) {
  constexpr size_t kPiece = size_t{1} << 16;
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kPiece);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kPiece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    piece(buffer.get(), static_cast<size_t>(n));
  }
}

}  // namespace

uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second) {
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  const uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

std::tm DosFields(uint32_t dos) {
  std::tm t = {};
  t.tm_year = static_cast<int>(dos >> 25) + 80;
  t.tm_mon = static_cast<int>(dos >> 21 & 15) - 1;
  t.tm_mday = static_cast<int>(dos >> 16 & 31);
  t.tm_hour = static_cast<int>(dos >> 11 & 31);
  t.tm_min = static_cast<int>(dos >> 5 & 63);
  t.tm_sec = static_cast<int>(dos & 31) * 2;
  t.tm_isdst = -1;
  return t;
}

bool ReadWholeFile(const std::string& path, std::string* data, std::string* error) {
  // Read into a string of the file's size, so that a large file is held once, not in a
  // growing buffer and a copy of it.
  std::string bytes;
  struct stat st {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  const bool read = ReadFileInPieces(fd, [&](const uint8_t* piece, size_t size) {
    bytes.append(reinterpret_cast<const char*>(piece), size);
  });
  ::close(fd);
  if (!read) {
    *error = "cannot read " + path;
    return false;
  }
  *data = std::move(bytes);
  return true;
}

bool ReadFileInPieces(const std::string& path, const std::function<void(const uint8_t*, size_t)>& piece,
                      std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool read = ReadFileInPieces(fd, piece);
  if (!read) *error = "cannot read " + path + ": " + std::strerror(errno);
  ::close(fd);
  return read;
}

bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (out) out.close();
  if (!out) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace codecs
