#include "codecs/lzh/decode_output.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace codecs {

namespace {
// The span of new bytes behind the window: at least 64 KiB, so that the sink is called
// seldom and a slide moves at most half of what it holds.
constexpr size_t kMinSpan = size_t{1} << 16;
}  // namespace

DecodeOutput::DecodeOutput(uint64_t originalSize, size_t window, ByteSink sink)
    : original_(originalSize), window_(window), sink_(std::move(sink)),
      capacity_(window + std::max(window, kMinSpan)), buf_(std::make_unique_for_overwrite<uint8_t[]>(capacity_)),
      at_(window) {
  std::memset(buf_.get(), ' ', window_);
}

void DecodeOutput::FillWindow(const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), window_)),
            buf_.get());
}

void DecodeOutput::Slide() {
  const size_t fresh = at_ - window_;
  if (fresh > 0) sink_(buf_.get() + window_, fresh);
  handed_ += fresh;
  std::memmove(buf_.get(), buf_.get() + at_ - window_, window_);
  at_ = window_;
}

bool DecodeOutput::CopyNear(size_t distance, size_t length, std::string* error) {
  if (distance == 0 || distance > window_) {
    *error = "a copy reaches back " + std::to_string(distance) + " bytes, beyond the " + std::to_string(window_) +
             "-byte window";
    return false;
  }
  if (length > original_ - size()) {
    *error = "decoded data runs past the original size";
    return false;
  }
  while (length > 0) {
    if (at_ == capacity_) Slide();
    const size_t n = std::min(length, capacity_ - at_);
    uint8_t* to = buf_.get() + at_;
    const uint8_t* from = to - distance;
    if (distance >= n) {
      std::memcpy(to, from, n);
    } else {
      for (size_t i = 0; i < n; ++i) to[i] = from[i];  // the copy repeats what it writes
    }
    at_ += n;
    length -= n;
  }
  return true;
}

void DecodeOutput::Finish() { Slide(); }

}  // namespace codecs
