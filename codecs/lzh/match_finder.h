// LZ77 match search over the 8 KiB -lh5- window: hash chains on three-byte
// prefixes, nearest candidates first.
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
  MatchFinder(const uint8_t* data, size_t size, int maxChain, int niceLength);

  // Enters position pos into the chains; positions go in ascending order, each once.
  void Insert(size_t pos) {
    if (pos + kMinMatch > size_) return;
    const uint32_t h = Hash(pos);
    prev_[pos & kPrevMask] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
  }

  // Enters pos, then returns the length of the longest earlier match at pos
  // that is longer than `atLeast` (0 when there is none) and its distance.
  int InsertAndFind(size_t pos, int atLeast, uint32_t* distance);


 private:
  static constexpr int kHashBits = 15;
  static constexpr size_t kPrevMask = 2 * kMaxDistance - 1;

  uint32_t Hash(size_t pos) const {
    const uint32_t v = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const uint8_t* data_;
  size_t size_;
  int maxChain_;
  int niceLength_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
};

}  // namespace codecs
