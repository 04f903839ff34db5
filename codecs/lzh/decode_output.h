// The output of one member being decoded, behind a window of what the method
// assumes precedes the first byte (spaces for the LHA methods), so that a copy
// can reach back before the start as the original ring buffers allow. It holds
// the window and a span of new bytes, handing the bytes to a sink as the span
// fills and at Finish, and never goes past the original size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codecs/byte_stream.h"

namespace codecs {

// What a decoder says when its input runs out first.
inline constexpr char kPackedDataEndsEarly[] = "packed data ends before the original size is reached";

class DecodeOutput {
 public:
  DecodeOutput(uint64_t originalSize, size_t window, ByteSink sink);

  // Replaces the window's contents (window bytes, the oldest first).
  void FillWindow(const std::vector<uint8_t>& bytes);

  uint64_t size() const { return handed_ + (at_ - window_); }
  bool full() const { return size() == original_; }

  // False when the output is already complete.
  bool Put(uint8_t byte) {
    if (full()) return false;
    if (at_ == capacity_) Slide();
    buf_[at_++] = byte;
    return true;
  }
  // Appends `length` bytes starting `distance` (1..window) bytes back; false
  // with *error set when that reaches beyond the window or past the original size.
  bool Copy(size_t distance, size_t length, std::string* error) {
    if (distance >= 16 && distance <= window_ && length <= original_ - size() && at_ + length + 16 <= capacity_) {
      // Sixteen bytes a step, each step from bytes already final; the last may run past
      // the copy into the span, which is written later.
      uint8_t* to = buf_.get() + at_;
      for (size_t i = 0; i < length; i += 16) std::memcpy(to + i, to + i - distance, 16);
      at_ += length;
      return true;
    }
    return CopyNear(distance, length, error);
  }

  // Hands what is left to the sink.
  void Finish();

 private:
  // Hands the span to the sink and keeps the last window bytes as the new window.
  void Slide();
  // Copy for a distance under 16, a copy near the span's end, or one that fails.
  bool CopyNear(size_t distance, size_t length, std::string* error);

  uint64_t original_;
  size_t window_;
  ByteSink sink_;
  // The window, then the span of bytes not yet handed over; the span is not cleared
  // first, as nothing reads it before it is written.
  size_t capacity_;
  std::unique_ptr<uint8_t[]> buf_;
  size_t at_;  // the end of those bytes
  uint64_t handed_ = 0;       // bytes already given to the sink
};

}  // namespace codecs
