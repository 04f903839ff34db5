// Bits written most significant first into a growing byte vector, as the
// -lh5- stream packs them.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace codecs {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}

  // Appends the low `count` bits of `value` (count <= 32); whole bytes gather in a
  // small buffer that reaches the vector a few kilobytes at a time (and at Flush).
  void Put(int count, uint32_t value) {
    acc_ = (acc_ << count) | (value & ((uint64_t{1} << count) - 1));
    bits_ += count;
    if (bits_ >= 32) {
      bits_ -= 32;
      const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(acc_ >> bits_));
      std::memcpy(buffer_ + filled_, &word, 4);
      filled_ += 4;
      if (filled_ == sizeof buffer_) Drain();
    }
  }

  // Bits put so far.
  uint64_t Count() const { return (drained_ + filled_) * 8 + static_cast<uint64_t>(bits_); }

  // Pads the last partial byte with zero bits and hands over every byte held.
  void Flush() {
    Put(-bits_ & 7, 0);
    while (bits_ >= 8) {
      bits_ -= 8;
      buffer_[filled_++] = static_cast<uint8_t>(acc_ >> bits_);
    }
    Drain();
  }

 private:
  void Drain() {
    out_->insert(out_->end(), buffer_, buffer_ + filled_);
    drained_ += filled_;
    filled_ = 0;
  }

  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  uint64_t drained_ = 0;  // bytes handed to the vector
  size_t filled_ = 0;
  uint8_t buffer_[4096];  // a multiple of 4, with room for Flush's last bytes
};

// Counts what a BitWriter would be given, writing nothing.
class BitCounter {
 public:
  void Put(int count, uint32_t) { count_ += static_cast<uint32_t>(count); }
  uint64_t Count() const { return count_; }

 private:
  uint64_t count_ = 0;
};

}  // namespace codecs
