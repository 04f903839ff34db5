// Bits from a byte string or a ByteSource (a piece at a time), most significant first (LZH,
// SQZ) or least significant first (PAK's crushed and distilled, ZIP's reduce). Looking
// ahead past the end gives zero bits; consuming past the end marks the reader overrun, so
// a decoder may look ahead freely, never reads outside its input, and tells a stream that
// ends early by Overrun().
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/byte_stream.h"

namespace codecs {

template <bool kMsbFirst>
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) { Refill(); }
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
    if (have_ <= 32) Refill();
  }

  // Consumes and returns the next n bits (0..32).
  uint32_t Get(int n) {
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

  // True once more bits were consumed than the input holds.
  // (The zero bits made up past the end are the last in the accumulator: more of them
  // than it holds means some were consumed.)
  bool Overrun() const { return padding_ > have_; }

 private:
  void Refill() {
    // Eight bytes at hand: as many whole bytes as the accumulator takes, by one load
    // (of a little-endian word).
    static_assert(std::endian::native == std::endian::little);
    if (size_ - next_ >= 8) {
      const int take = (64 - have_) >> 3;
      uint64_t word = 0;
      std::memcpy(&word, data_ + next_, 8);
      if constexpr (kMsbFirst) {
        acc_ |= (__builtin_bswap64(word) >> (64 - 8 * take)) << (64 - have_ - 8 * take);
      } else {
        acc_ |= take == 8 ? word : (word & ((uint64_t{1} << (8 * take)) - 1)) << have_;
      }
      next_ += static_cast<size_t>(take);
      have_ += 8 * take;
      return;
    }
    while (have_ <= 56) {
      if (next_ >= size_ && !Pull()) {
        have_ += 8;  // past the end: zero bits
        padding_ += 8;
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
    return true;
  }

  ByteSource* source_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t next_ = 0;
  uint64_t acc_ = 0;  // unread bits, the next one at the top (or at bit 0)
  int have_ = 0;
  int64_t padding_ = 0;  // zero bits made up past the end of the input
};

using MsbBitReader = BitReader<true>;
using LsbBitReader = BitReader<false>;

}  // namespace codecs
