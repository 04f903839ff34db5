// Bits from a byte string, most significant first (SQZ) or least significant first (PAK's
// crushed and distilled). Bits past the end read as zeros and mark the reader as overrun,
// so a decoder may look ahead freely and tells a stream that ends early by Overrun().
// Shared by the SQZ and PAK decoders; it belongs with neither format alone.
#pragma once
#include <cstddef>
#include <cstdint>

namespace codecs {

template <bool kMsbFirst>
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The next n bits (n at most 24): the first of them the top bit of the result when
  // most significant first, else bit 0.
  uint32_t Peek(int n) const {
    if (n == 0) return 0;
    size_t at = bit_ / 8;
    int skip = static_cast<int>(bit_ % 8);
    if constexpr (kMsbFirst) {
      uint32_t w = Byte(at) << 24 | Byte(at + 1) << 16 | Byte(at + 2) << 8 | Byte(at + 3);
      return (w << skip) >> (32 - n);
    } else {
      uint32_t w = Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | Byte(at + 3) << 24;
      return (w >> skip) & ((uint32_t{1} << n) - 1);
    }
  }
  void Skip(int n) { bit_ += static_cast<size_t>(n); }
  uint32_t Get(int n) {
    uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  bool Overrun() const { return bit_ > size_ * 8; }

 private:
  uint32_t Byte(size_t at) const { return at < size_ ? data_[at] : 0; }

  const uint8_t* data_;
  size_t size_;
  size_t bit_ = 0;
};

using MsbBitReader = BitReader<true>;
using LsbBitReader = BitReader<false>;

}  // namespace codecs
