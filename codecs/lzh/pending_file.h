// An output file written under a temporary name in its destination's
// directory and renamed onto the destination only once it is complete, so a
// failed or interrupted write never leaves a partial file under the final name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();  // removes the temporary file unless committed

  bool Open(const std::string& finalPath, std::string* error);
  bool Write(const void* data, size_t size, std::string* error);
  uint64_t Size() const { return written_; }
  // Flushes, closes and renames the temporary file onto the final path.
  bool Commit(std::string* error);

 private:
  void Discard();

  std::string finalPath_;
  std::string tempPath_;
  int fd_ = -1;
  uint64_t written_ = 0;
  std::string buffer_;
  bool Drain(std::string* error);
};

}  // namespace codecs
