// Bits from a byte string or a ByteSource (a piece at a time), most significant first (LZH,
// SQZ) or least significant first (PAK's crushed and distilled, ZIP's reduce). Looking
// ahead past the end gives zero bits; consuming past the end marks the reader overrun, so
// a decoder may look ahead freely, never reads outside its input, and tells a stream that
// ends early by Overrun().
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/byte_stream.h"

namespace codecs {

template <bool kMsbFirst>
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size), delivered_(size) { Refill(); }
  // The source's pieces are pulled as the bits are needed, at most eight bytes ahead.
  explicit BitReader(ByteSource& source) : source_(&source) { Refill(); }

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
  bool Overrun() const { return consumed_ > delivered_ * 8; }

 private:
  void Refill() {
    while (have_ <= 56) {
      if (next_ >= size_ && !Pull()) {
        have_ += 8;  // past the end: zero bits
        continue;
      }
      const uint64_t byte = data_[next_++];
      if constexpr (kMsbFirst)
        acc_ |= byte << (56 - have_);
      else
        acc_ |= byte << have_;
      have_ += 8;
    }
  }

  // The source's next piece; false at its end (or with no source).
  bool Pull() {
    if (source_ == nullptr) return false;
    const size_t n = source_->Next(&data_);
    if (n == 0) {
      source_ = nullptr;
      return false;
    }
    size_ = n;
    next_ = 0;
    delivered_ += n;
    return true;
  }

  ByteSource* source_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t next_ = 0;
  uint64_t delivered_ = 0;  // bytes of input seen so far
  uint64_t acc_ = 0;  // unread bits, the next one at the top (or at bit 0)
  int have_ = 0;
  uint64_t consumed_ = 0;
};

using MsbBitReader = BitReader<true>;
using LsbBitReader = BitReader<false>;

}  // namespace codecs
