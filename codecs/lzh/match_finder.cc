#include "codecs/lzh/match_finder.h"

#include <algorithm>
#include <cstring>

namespace codecs {

namespace {

// Number of equal leading bytes of a and b, at most limit.
inline int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

constexpr int kGoodLength = 32;

}  // namespace

MatchFinder::MatchFinder(int maxChain, int niceLength)
    : maxChain_(maxChain),
      niceLength_(std::min(niceLength, kMaxMatch)),
      head_(size_t{1} << kHashBits, 0),
      prev_(kPrevMask + 1, 0) {}

void MatchFinder::Reset() {
  std::fill(head_.begin(), head_.end(), 0);
  std::fill(prev_.begin(), prev_.end(), 0);
}

MatchFinder::Match MatchFinder::InsertAndFind(uint64_t pos, int atLeast) {
  if (pos + kMinMatch > end_) return {};
  const uint32_t h = Hash(pos);
  uint32_t entry = head_[h];
  prev_[pos & kPrevMask] = entry;
  const uint32_t self = static_cast<uint32_t>(pos + 1);
  head_[h] = self;

  const int limit = static_cast<int>(std::min<uint64_t>(kMaxMatch, end_ - pos));
  if (atLeast >= limit) return {};
  const uint8_t* here = data_ + pos;
  int best = std::max(atLeast, kMinMatch - 1);  // a candidate must beat this
  uint32_t bestDistance = 0;
  const int nice = std::min(niceLength_, limit);
  int chain = maxChain_;
  // An entry is a candidate when it lies 1 to kMaxDistance back. Entries keep the low
  // 32 bits of their position, so in a stream past 4 GiB an old one may seem near:
  // it still names a byte of the window, and a match there is a true one.
  auto inWindow = [&](uint32_t e) { return e != 0 && self - e - 1 < kMaxDistance; };
  // Cheap rejection: the four bytes ending with the one that would make a
  // candidate better than the best so far (the first three while nothing is
  // found; at the very end of the data, byte by byte).
  if (limit < 4) {
    while (inWindow(entry) && chain-- > 0) {
      const uint64_t candidate = pos - (self - entry);
      const int len = CommonLength(data_ + candidate, here, limit);
      if (len > best) {
        best = len;
        bestDistance = static_cast<uint32_t>(pos - candidate);
      }
      entry = prev_[candidate & kPrevMask];
    }
    if (bestDistance == 0) return {};
    return {best, bestDistance};
  }
  int probe = best >= 3 ? best - 3 : 0;
  uint32_t mask = best >= 3 ? 0xFFFFFFFFu : 0x00FFFFFFu;  // the first bytes in memory are the low ones
  uint32_t want = Load32(here + probe) & mask;
  // The walk in locals, so that they stay in registers.
  const uint32_t* const prev = prev_.data();
  uint32_t back = self - entry;  // the candidate's distance
  while (entry != 0 && back - 1 < kMaxDistance && chain-- > 0) {
    const uint8_t* there = here - back;
    if ((Load32(there + probe) & mask) == want) {
      const int len = CommonLength(there, here, limit);
      if (len > best) {
        best = len;
        bestDistance = back;
        if (len >= nice) break;
        if (len >= kGoodLength) chain >>= 2;  // a long match already: look less far
        probe = best - 3;
        mask = 0xFFFFFFFFu;
        want = Load32(here + probe);
      }
    }
    entry = prev[(pos - back) & kPrevMask];
    back = self - entry;
  }
  if (bestDistance == 0) return {};
  return {best, bestDistance};
}

}  // namespace codecs
