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
      prev_(kPrevMask + 1, 0),
      head3_(size_t{1} << kHash3Bits, 0) {}

void MatchFinder::Reset() {
  std::fill(head_.begin(), head_.end(), 0);
  std::fill(prev_.begin(), prev_.end(), 0);
  std::fill(head3_.begin(), head3_.end(), 0);
}

MatchFinder::Match MatchFinder::InsertAndFind(uint64_t pos, int atLeast) {
  if (pos + kMinMatch > end_) return {};
  const uint32_t self = static_cast<uint32_t>(pos + 1);
  const int limit = static_cast<int>(std::min<uint64_t>(kMaxMatch, end_ - pos));
  const uint8_t* here = At(pos);
  // An entry is a candidate when it lies 1 to kMaxDistance back. Entries keep the low
  // 32 bits of their position, so in a stream past 4 GiB an old one may seem near:
  // it still names a byte of the window, and a match there is a true one.
  int best = std::max(atLeast, kMinMatch - 1);  // a candidate must beat this
  uint32_t bestDistance = 0;
  auto consider = [&](uint32_t back) {
    const int len = CommonLength(here - back, here, limit);
    if (len > best) {
      best = len;
      bestDistance = back;
    }
  };
  if (limit < 4) {
    uint32_t& slot = head3_[Hash3(pos)];
    const uint32_t back = self - slot;
    slot = self;
    if (atLeast < limit && back - 1 < kMaxDistance) consider(back);
    if (bestDistance == 0) return {};
    return {best, bestDistance};
  }
  const uint32_t v = Load4(pos);
  uint32_t& slot3 = head3_[Hash3(v)];
  const uint32_t back3 = self - slot3;
  slot3 = self;
  const uint32_t h = Hash4(v);
  uint32_t entry = head_[h];
  prev_[pos & kPrevMask] = entry;
  head_[h] = self;
  if (atLeast >= limit) return {};

  // The latest three-byte candidate first: the chains below hold only candidates
  // that share four bytes. No branch until the bytes are compared: on data that does
  // not repeat, whether the slot lies in the window is a coin toss a branch would
  // keep mispredicting.
  const uint32_t near3 = back3 & (0u - static_cast<uint32_t>(back3 - 1 < kMaxDistance));  // 0 when not
  const bool same3 = (((Load32(here - near3) ^ v) & 0xFFFFFF) == 0) & (near3 != 0);
  if (best < kMinMatch && same3) consider(back3);
  const int nice = std::min(niceLength_, limit);
  if (best >= nice) return {best, bestDistance};
  int chain = maxChain_;
  // Cheap rejection: the four bytes ending with the one that would make a
  // candidate better than the best so far.
  int probe = std::max(best - 3, 0);
  uint32_t want = Load32(here + probe);
  // The walk in locals, so that they stay in registers.
  const uint32_t* const prev = prev_.data();
  uint32_t back = self - entry;  // the candidate's distance
  while (entry != 0 && back - 1 < kMaxDistance && chain-- > 0) {
    const uint8_t* there = here - back;
    if (Load32(there + probe) == want) {
      const int len = CommonLength(there, here, limit);
      if (len > best) {
        best = len;
        bestDistance = back;
        if (len >= nice) break;
        if (len >= kGoodLength) chain >>= 2;  // a long match already: look less far
        probe = best - 3;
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
