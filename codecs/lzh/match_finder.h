// LZ77 match search over the 8 KiB -lh5- window: hash chains on four-byte
// prefixes, nearest candidates first, and beside them the latest position of
// each three-byte prefix, so that a three-byte match is found without walking
// the many candidates that share only three bytes. Positions count from the
// start of the stream; the bytes are looked at through a window the caller
// moves along.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace codecs {

class MatchFinder {
 public:
  static constexpr int kMinMatch = 3;
  static constexpr int kMaxMatch = 256;
  static constexpr uint32_t kMaxDistance = 8192;

  // maxChain bounds the candidates tried per position; a match of niceLength
  // or more ends the search early.
  MatchFinder(int maxChain, int niceLength);

  // Starts a new stream.
  void Reset();
  // The bytes at hand: data[0] is position `base`, and the bytes end at position
  // `end`; they must reach back kMaxDistance before the positions asked about.
  void SetWindow(const uint8_t* data, uint64_t base, uint64_t end) {
    bias_ = reinterpret_cast<uintptr_t>(data) - base;
    end_ = end;
  }

  // Enters position pos into the chains; positions go in ascending order, each once.
  void Insert(uint64_t pos) {
    if (pos + 4 > end_) {
      if (pos + kMinMatch <= end_) head3_[Hash3(pos)] = static_cast<uint32_t>(pos + 1);
      return;
    }
    const uint32_t v = Load4(pos);
    head3_[Hash3(v)] = static_cast<uint32_t>(pos + 1);
    const uint32_t h = Hash4(v);
    prev_[pos & kPrevMask] = head_[h];
    head_[h] = static_cast<uint32_t>(pos + 1);
  }

  struct Match {
    int length = 0;  // 0 for none
    uint32_t distance = 0;
  };
  // Enters pos, then returns the longest earlier match at pos that is longer
  // than `atLeast` (returned by value: the caller reads both halves at once).
  Match InsertAndFind(uint64_t pos, int atLeast);

 private:
  static constexpr int kHashBits = 15;
  static constexpr int kHash3Bits = 16;
  static constexpr size_t kPrevMask = 2 * kMaxDistance - 1;

  // The four bytes at pos, the first in the low bits.
  uint32_t Load4(uint64_t pos) const {
    uint32_t v;
    std::memcpy(&v, At(pos), 4);
    return v;
  }
  static uint32_t Hash4(uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }
  static uint32_t Hash3(uint32_t v) { return ((v & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits); }
  uint32_t Hash3(uint64_t pos) const {
    const uint8_t* p = At(pos);
    return Hash3(static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)));
  }

  // The byte at pos. The window's address less its first position is kept as a number:
  // as a pointer it would lie before the window, which C++ does not allow.
  const uint8_t* At(uint64_t pos) const { return reinterpret_cast<const uint8_t*>(bias_ + pos); }
  uintptr_t bias_ = 0;
  uint64_t end_ = 0;
  int maxChain_;
  int niceLength_;
  // The low 32 bits of position + 1 of the latest entry of each chain and of the
  // one before each entry, and of the latest position of each three-byte hash;
  // 0 for none.
  std::vector<uint32_t> head_;
  std::vector<uint32_t> prev_;
  std::vector<uint32_t> head3_;
};

}  // namespace codecs
