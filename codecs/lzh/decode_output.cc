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
      buf_(window + std::max(window, kMinSpan), ' '), at_(window) {}

void DecodeOutput::FillWindow(const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), window_)),
            buf_.begin());
}

void DecodeOutput::Slide() {
  const size_t fresh = at_ - window_;
  if (fresh > 0) sink_(buf_.data() + window_, fresh);
  handed_ += fresh;
  std::memmove(buf_.data(), buf_.data() + at_ - window_, window_);
  at_ = window_;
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
  while (length > 0) {
    if (at_ == buf_.size()) Slide();
    const size_t n = std::min(length, buf_.size() - at_);
    uint8_t* to = buf_.data() + at_;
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
