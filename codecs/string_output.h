// An archive held in memory, with the calls of dos::PendingHostFile a writer makes, so
// that one writer's code serves an archive file and a string of its bytes (for tests and
// for records put in front of other data).
#pragma once
#include <cstdint>
#include <string>

namespace codecs {

class StringOutput {
 public:
  explicit StringOutput(std::string* bytes) : bytes_(bytes) {}
  bool Write(const void* data, size_t size, std::string*) {
    bytes_->append(static_cast<const char*>(data), size);
    return true;
  }
  bool Patch(uint64_t offset, const void* data, size_t size, std::string*) {
    bytes_->replace(offset, size, static_cast<const char*>(data), size);
    return true;
  }
  bool Rewind(uint64_t size, std::string*) {
    bytes_->resize(size);
    return true;
  }
  uint64_t Size() const { return bytes_->size(); }

 private:
  std::string* bytes_;
};

}  // namespace codecs
