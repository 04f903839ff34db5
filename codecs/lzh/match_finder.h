// LZ77 match search over the 8 KiB -lh5- window: hash chains on three-byte
// prefixes, nearest candidates first. Positions count from the start of the
// stream; the bytes are looked at through a window the caller moves along.
#pragma once
#include <cstddef>
#include <cstdint>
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
    data_ = data - base;
    end_ = end;
  }

  // Enters position pos into the chains; positions go in ascending order, each once.
  void Insert(uint64_t pos) {
    if (pos + kMinMatch > end_) return;
    const uint32_t h = Hash(pos);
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
  static constexpr size_t kPrevMask = 2 * kMaxDistance - 1;

  uint32_t Hash(uint64_t pos) const {
    const uint8_t* p = data_ + pos;
    const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  // data_ + pos is the byte at pos (data_ itself may point before the window).
  const uint8_t* data_ = nullptr;
  uint64_t end_ = 0;
  int maxChain_;
  int niceLength_;
  // The low 32 bits of position + 1 of the latest entry of each chain and of the
  // one before each entry; 0 for none.
  std::vector<uint32_t> head_;
  std::vector<uint32_t> prev_;
};

}  // namespace codecs
