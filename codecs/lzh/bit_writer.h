// Bits written most significant first into a growing byte vector, as the
// -lh5- stream packs them.
#pragma once
#include <cstdint>
#include <vector>

namespace codecs {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}

  // Appends the low `count` bits of `value` (count <= 32); whole bytes reach the
  // vector four at a time.
  void Put(int count, uint32_t value) {
    acc_ = (acc_ << count) | (value & ((uint64_t{1} << count) - 1));
    bits_ += count;
    count_ += static_cast<uint32_t>(count);
    if (bits_ >= 32) {
      bits_ -= 32;
      const uint32_t word = static_cast<uint32_t>(acc_ >> bits_);
      const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
      out_->insert(out_->end(), bytes, bytes + 4);
    }
  }

  // Bits put so far.
  uint64_t Count() const { return count_; }

  // Pads the last partial byte with zero bits and hands over every byte held.
  void Flush() {
    Put(-bits_ & 7, 0);
    while (bits_ >= 8) {
      bits_ -= 8;
      out_->push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  uint64_t count_ = 0;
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
