// Bits read most significant first from a byte range, as the LZH methods pack
// them. Looking ahead past the end gives zero bits; consuming past the end
// marks the reader overrun, so a decoder never reads outside its input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace codecs {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) { Refill(); }

  // The next `count` bits (1..32) without consuming them.
  uint32_t Peek(int count) const { return static_cast<uint32_t>(acc_ >> (64 - count)); }

  void Skip(int count) {
    acc_ <<= count;
    have_ -= count;
    consumed_ += static_cast<uint64_t>(count);
    if (have_ <= 32) Refill();
  }

  // Consumes and returns the next `count` bits (0..32).
  uint32_t Get(int count) {
    if (count == 0) return 0;
    const uint32_t v = Peek(count);
    Skip(count);
    return v;
  }

  // True once more bits were consumed than the input holds.
  bool overrun() const { return consumed_ > static_cast<uint64_t>(size_) * 8; }

 private:
  void Refill() {
    while (have_ <= 56) {
      const uint64_t byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      acc_ |= byte << (56 - have_);
      have_ += 8;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  uint64_t acc_ = 0;  // unread bits, the next one at the top
  int have_ = 0;
  uint64_t consumed_ = 0;
};

}  // namespace codecs
