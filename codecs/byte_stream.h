// A decoder's input pulled a piece at a time and its output pushed a piece at a time, so
// that decoding a member holds no more of either than a buffer and the method's window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace codecs {

// Receives decoded bytes in order, a piece at a time; the piece is valid during the call.
using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

// Hands over the bytes of one input in order.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Points *data at the next piece and returns its size; 0 at the end. The piece stays
  // valid until the next call.
  virtual size_t Next(const uint8_t** data) = 0;
};

// Hands `size` bytes of `from` to `to` as they come; false when `from` ends first.
bool CopyBytes(ByteSource& from, uint64_t size, const ByteSink& to);

// Bytes gathered for a sink and handed over a piece of 64 KiB or more at a time.
class PieceBuffer {
 public:
  explicit PieceBuffer(const ByteSink& sink) : sink_(sink) {}
  // Where the bytes are appended; FlushIfFull after appending, Flush at the end.
  std::string& bytes() { return bytes_; }
  void FlushIfFull() {
    if (bytes_.size() >= kPiece) Flush();
  }
  void Flush();
  uint64_t handed() const { return handed_; }  // the bytes the sink has had

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  const ByteSink& sink_;
  std::string bytes_;
  uint64_t handed_ = 0;
};

// Bytes already in memory, handed over as one piece.
class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Next(const uint8_t** data) override {
    *data = data_;
    const size_t n = size_;
    size_ = 0;
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// `size` bytes of an open file from `offset`, read in pieces of up to 64 KiB. The file
// ending early or a failed read ends the input and sets failed(), so that a decoder says
// its data ends early and the caller can tell the reason.
class FileRangeSource : public ByteSource {
 public:
  FileRangeSource(int fd, uint64_t offset, uint64_t size) : fd_(fd), at_(offset), left_(size) {}
  size_t Next(const uint8_t** data) override;
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kPiece = size_t{1} << 16;
  int fd_;
  uint64_t at_;
  uint64_t left_;
  bool failed_ = false;
  uint8_t buffer_[kPiece];
};

}  // namespace codecs
