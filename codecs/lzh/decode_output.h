// The output of one member being decoded, behind a window of what the method
// assumes precedes the first byte (spaces for the LHA methods), so that a copy
// can reach back before the start as the original ring buffers allow. It never
// grows past the original size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

// What a decoder says when its input runs out first.
inline constexpr char kPackedDataEndsEarly[] = "packed data ends before the original size is reached";

class DecodeOutput {
 public:
  DecodeOutput(uint64_t originalSize, size_t window);

  // Replaces the window's contents (window bytes, the oldest first).
  void FillWindow(const std::vector<uint8_t>& bytes);

  uint64_t size() const { return buf_.size() - window_; }
  bool full() const { return size() == original_; }

  // False when the output is already complete.
  bool Put(uint8_t byte);
  // Appends `length` bytes starting `distance` (1..window) bytes back; false
  // with *error set when that reaches beyond the window or past the original size.
  bool Copy(size_t distance, size_t length, std::string* error);

  // The decoded bytes, without the window.
  std::vector<uint8_t> Take();

 private:
  uint64_t original_;
  size_t window_;
  std::vector<uint8_t> buf_;
};

}  // namespace codecs
