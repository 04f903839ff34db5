// Bits written most significant first into a growing byte vector, as the
// -lh5- stream packs them.
#pragma once
#include <cstdint>
#include <vector>

namespace codecs {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}

  // Appends the low `count` bits of `value` (count <= 32).
  void Put(int count, uint32_t value) {
    if (count == 0) return;
    acc_ = (acc_ << count) | (value & ((uint64_t{1} << count) - 1));
    bits_ += count;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_->push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
  }

  // Pads the last partial byte with zero bits.
  void Flush() {
    if (bits_ > 0) Put(8 - bits_, 0);
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

}  // namespace codecs
