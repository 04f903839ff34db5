// An archive file read where its records are, not held whole: the header readers take it
// in place of the archive's bytes (size, bytes by offset, little-endian fields, pieces as
// strings), reading through one 64 KiB window that moves as they go, and the decoders
// take a member's data from it through a FileRangeSource (codecs/byte_stream.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // False, with *error, when the file cannot be opened.
  bool Open(const std::string& path, std::string* error);

  size_t size() const { return size_; }
  // The byte at `at` (< size()); 0, with failed() set, when it cannot be read.
  char operator[](size_t at) const {
    if (at - start_ >= have_) Load(at);
    return at - start_ < have_ ? static_cast<char>(window_[at - start_]) : '\0';
  }
  // Up to n bytes from `at`, fewer at the end of the file.
  std::string substr(size_t at, size_t n) const;

  int fd() const { return fd_; }
  // Whether a read failed (the file shrank, or the device failed) since Open.
  bool failed() const { return failed_; }

 private:
  void Load(size_t at) const;

  int fd_ = -1;
  size_t size_ = 0;
  mutable std::vector<uint8_t> window_;
  mutable size_t start_ = 0;  // the file offset of window_[0]
  mutable size_t have_ = 0;   // how many bytes of window_ hold the file's
  mutable bool failed_ = false;
};

uint32_t GetLe(const FileBytes& bytes, size_t at, int count);

}  // namespace codecs
