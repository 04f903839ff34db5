// Bits from a byte string, most significant first (LZH, SQZ) or least significant first
// (PAK's crushed and distilled, ZIP's reduce). Looking ahead past the end gives zero bits;
// consuming past the end marks the reader overrun, so a decoder may look ahead freely,
// never reads outside its input, and tells a stream that ends early by Overrun().
#pragma once
#include <cstddef>
#include <cstdint>

namespace codecs {

template <bool kMsbFirst>
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) { Refill(); }

  // The next n bits (0..32) without consuming them: the first of them the top bit of the
  // result when most significant first, else bit 0.
  uint32_t Peek(int n) const {
    if (n == 0) return 0;
    if constexpr (kMsbFirst) return static_cast<uint32_t>(acc_ >> (64 - n));
    return static_cast<uint32_t>(acc_ & ((uint64_t{1} << n) - 1));
  }

  void Skip(int n) {
    if constexpr (kMsbFirst)
      acc_ <<= n;
    else
      acc_ >>= n;
    have_ -= n;
    consumed_ += static_cast<uint64_t>(n);
    if (have_ <= 32) Refill();
  }

  // Consumes and returns the next n bits (0..32).
  uint32_t Get(int n) {
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

  // True once more bits were consumed than the input holds.
  bool Overrun() const { return consumed_ > static_cast<uint64_t>(size_) * 8; }

 private:
  void Refill() {
    while (have_ <= 56) {
      const uint64_t byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      if constexpr (kMsbFirst)
        acc_ |= byte << (56 - have_);
      else
        acc_ |= byte << have_;
      have_ += 8;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  uint64_t acc_ = 0;  // unread bits, the next one at the top (or at bit 0)
  int have_ = 0;
  uint64_t consumed_ = 0;
};

using MsbBitReader = BitReader<true>;
using LsbBitReader = BitReader<false>;

}  // namespace codecs
