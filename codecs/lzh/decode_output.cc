#include "codecs/lzh/decode_output.h"

#include <algorithm>
#include <cstring>

namespace codecs {

namespace {
// Reserved ahead at most; the rest grows as data arrives, so a forged original
// size costs nothing until the stream really produces that much.
constexpr uint64_t kMaxReserve = 1 << 24;
}  // namespace

DecodeOutput::DecodeOutput(uint64_t originalSize, size_t window)
    : original_(originalSize), window_(window), buf_(window, ' ') {
  buf_.reserve(window + static_cast<size_t>(std::min(originalSize, kMaxReserve)));
}

void DecodeOutput::FillWindow(const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), window_)),
            buf_.begin());
}

bool DecodeOutput::Put(uint8_t byte) {
  if (full()) return false;
  buf_.push_back(byte);
  return true;
}

bool DecodeOutput::Copy(size_t distance, size_t length, std::string* error) {
  if (distance == 0 || distance > window_) {
    *error = "a copy reaches back " + std::to_string(distance) + " bytes, beyond the " + std::to_string(window_) +
             "-byte window";
    return false;
  }
  if (length > original_ - size()) {
    *error = "decoded data runs past the original size";
    return false;
  }
  const size_t at = buf_.size();
  buf_.resize(at + length);
  uint8_t* to = buf_.data() + at;
  const uint8_t* from = to - distance;
  if (distance >= length) {
    std::memcpy(to, from, length);
  } else {
    for (size_t i = 0; i < length; ++i) to[i] = from[i];  // the copy repeats what it writes
  }
  return true;
}

std::vector<uint8_t> DecodeOutput::Take() {
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(window_));
  return std::move(buf_);
}

}  // namespace codecs
