#include "codecs/lzh/lh5_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "codecs/lzh/huffman.h"

namespace codecs {

namespace {

// Alphabets of the method: 256 literals plus one code per match length; the
// bit length of a distance; the code-length code that carries the first table.
constexpr int kNC = 256 + MatchFinder::kMaxMatch - MatchFinder::kMinMatch + 1;  // 510
constexpr int kNP = 14;
constexpr int kNT = 19;
constexpr int kCBits = 9;  // width of the code count fields of each table
constexpr int kPBits = 4;
constexpr int kTBits = 5;
constexpr int kMaxCodeBits = 16;
constexpr size_t kMaxBlockCodes = 65535;
constexpr size_t kSegment = 2048;  // codes weighed together when choosing block boundaries

inline Lh5Encoder::Token Literal(uint8_t byte) { return byte; }
inline Lh5Encoder::Token Match(int length, uint32_t distance) {
  return static_cast<uint32_t>(256 + length - MatchFinder::kMinMatch) | ((distance - 1) << 16);
}
inline int PositionClass(uint32_t p) { return p == 0 ? 0 : 32 - __builtin_clz(p); }

using Token = Lh5Encoder::Token;
using Frequencies = Lh5Encoder::Frequencies;

// n * log2(n) from a table for the small counts most symbols have, so that estimates
// cost few logarithms; a larger count is computed alike.
float NLogN(uint32_t n) {
  static const std::vector<float> table = [] {
    std::vector<float> t(4096);
    for (size_t i = 1; i < t.size(); ++i) t[i] = static_cast<float>(i * std::log2(static_cast<double>(i)));
    return t;
  }();
  return n < table.size() ? table[n] : static_cast<float>(n * std::log2(static_cast<double>(n)));
}

// Estimated bits of a block with these counts: the entropy of both alphabets
// plus a rough price for their tables. Only used to choose block boundaries.
double EstimateBlockBits(const Frequencies& f) {
  auto entropy = [](const uint32_t* v, int n, int* used) {
    uint32_t total = 0;
    double sum = 0;
    *used = 0;
    for (int i = 0; i < n; ++i) {
      if (v[i] != 0) {
        total += v[i];
        ++*used;
        sum += NLogN(v[i]);
      }
    }
    return NLogN(total) - sum;
  };
  int usedC = 0, usedP = 0;
  const double bits = entropy(f.c.data(), kNC, &usedC) + entropy(f.p.data(), kNP, &usedP);
  return bits + 60 + 4.0 * usedC + 4.0 * usedP;
}

// Writes the lengths of a small table (the code-length code or the position
// code) as 3-bit values with a unary extension; after index `special` a 2-bit
// count of following zero lengths (at most 3) is inserted.
template <typename Out>
void WriteSmallTable(Out& out, const uint8_t* lengths, int count, int countBits, int special) {
  int n = count;
  while (n > 0 && lengths[n - 1] == 0) --n;
  out.Put(countBits, n);
  int i = 0;
  while (i < n) {
    const int k = lengths[i++];
    if (k <= 6) {
      out.Put(3, k);
    } else {
      out.Put(k - 3, (1u << (k - 3)) - 2);
    }
    if (i == special) {
      int zeros = 0;
      while (zeros < 3 && i < n && lengths[i] == 0) {
        ++zeros;
        ++i;
      }
      out.Put(2, zeros);
    }
  }
}

// Walks the literal/length code lengths in the run-length form they are
// stored in, calling emit(tSymbol, extraBits, extraValue) for each item.
template <typename Emit>
void ForEachCodeLengthItem(const uint8_t* cLen, int n, Emit emit) {
  int i = 0;
  while (i < n) {
    const int k = cLen[i++];
    if (k != 0) {
      emit(k + 2, 0, 0);
      continue;
    }
    int run = 1;
    while (i < n && cLen[i] == 0) {
      ++i;
      ++run;
    }
    if (run <= 2) {
      for (int r = 0; r < run; ++r) emit(0, 0, 0);
    } else if (run <= 18) {
      emit(1, 4, run - 3);
    } else if (run == 19) {
      emit(0, 0, 0);
      emit(1, 4, 15);
    } else {
      emit(2, kCBits, run - 20);
    }
  }
}

template <typename Out>
void WriteBlock(Out& out, const Token* tokens, size_t count, const Frequencies& f) {

  uint8_t cLen[kNC];
  uint16_t cCode[kNC];
  uint8_t pLen[kNP];
  uint16_t pCode[kNP];
  const int usedC = BuildCodeLengths(f.c.data(), kNC, kMaxCodeBits, cLen);
  BuildCanonicalCodes(cLen, kNC, cCode);
  const int usedP = BuildCodeLengths(f.p.data(), kNP, kMaxCodeBits, pLen);
  BuildCanonicalCodes(pLen, kNP, pCode);

  out.Put(16, static_cast<uint32_t>(count));

  if (usedC == 1) {
    int only = 0;
    while (f.c[only] == 0) ++only;
    out.Put(kTBits, 0);
    out.Put(kTBits, 0);
    out.Put(kCBits, 0);
    out.Put(kCBits, only);
  } else {
    int n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    std::array<uint32_t, kNT> tFreq{};
    ForEachCodeLengthItem(cLen, n, [&](int t, int, int) { ++tFreq[t]; });
    uint8_t tLen[kNT];
    uint16_t tCode[kNT];
    const int usedT = BuildCodeLengths(tFreq.data(), kNT, kMaxCodeBits, tLen);
    BuildCanonicalCodes(tLen, kNT, tCode);
    if (usedT == 1) {
      int only = 0;
      while (tFreq[only] == 0) ++only;
      out.Put(kTBits, 0);
      out.Put(kTBits, only);
    } else {
      WriteSmallTable(out, tLen, kNT, kTBits, 3);
    }
    out.Put(kCBits, n);
    ForEachCodeLengthItem(cLen, n, [&](int t, int extraBits, int extra) {
      out.Put(tLen[t], tCode[t]);
      out.Put(extraBits, extra);
    });
  }

  if (usedP <= 1) {
    int only = 0;
    if (usedP == 1) {
      while (f.p[only] == 0) ++only;
    }
    out.Put(kPBits, 0);
    out.Put(kPBits, only);
  } else {
    WriteSmallTable(out, pLen, kNP, kPBits, -1);
  }

  for (size_t i = 0; i < count; ++i) {
    const Token t = tokens[i];
    const uint32_t c = t & 0xFFFF;
    out.Put(cLen[c], cCode[c]);
    if (c >= 256) {
      const uint32_t p = t >> 16;
      const int cls = PositionClass(p);
      // The position's code and its extra bits in one go (at most 16 + 12 bits).
      const int extra = cls > 1 ? cls - 1 : 0;
      out.Put(pLen[cls] + extra, static_cast<uint32_t>(pCode[cls]) << extra | (p & ((1u << extra) - 1)));
    }
  }
}

}  // namespace

// How far a step of the parse can read past the position it starts at: the
// look-ahead moves on while each later match is worth more, at most about 130
// times by one or two bytes (a worth lies between -1 and 4 * 64), then the
// match itself; with this much ahead a step sees what it would see in the
// whole stream.
constexpr uint64_t kLookahead = 1024;
// The window is moved along once this much lies before the part it must keep.
constexpr size_t kSlideAt = size_t{1} << 16;
// Positions of successive streams lie this far apart, so that one stream's
// chains end where the next begins without wiping them.
constexpr uint64_t kStreamGap = MatchFinder::kMaxDistance + 1;
constexpr uint64_t kRestartAbove = uint64_t{1} << 31;

Lh5Encoder::Lh5Encoder() : finder_(kMaxChain, kNice) { Start(Lh5Ending::kNone, nullptr); }

void Lh5Encoder::Start(Lh5Ending ending, std::vector<uint8_t>* out) {
  ending_ = ending;
  out_ = out;
  bits_ = BitWriter(out);
  origin_ = end_ + kStreamGap;
  if (origin_ > kRestartAbove) {
    finder_.Reset();
    origin_ = 0;
  }
  base_ = end_ = pos_ = nextInsert_ = origin_;
  window_.clear();
  for (uint64_t& p : cachedPos_) p = UINT64_MAX;
  block_.clear();
  gathered_ = stale_ = false;
  blockCounts_ = Frequencies{};
  blockBits_ = 0;
  segment_.clear();
  segmentCounts_ = Frequencies{};
}

void Lh5Encoder::Put(const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t n = std::min(size, kSlideAt);
    window_.insert(window_.end(), data, data + n);
    end_ += n;
    data += n;
    size -= n;
    Parse(false);
  }
}

void Lh5Encoder::Finish() {
  Parse(true);
  EndSegment();
  if (!block_.empty()) WriteBlock(bits_, block_.data(), block_.size(), blockCounts_);
  block_.clear();
  // Readers that look a whole table index (up to 16 bits) ahead, as unar does,
  // must find the bits after the last code inside the data: LHA gets zero
  // bits, zoo its end marker.
  bits_.Put(ending_ == Lh5Ending::kZeroBlock ? 16 : 15, 0);
  bits_.Flush();
}

bool Lh5Encoder::NotShrinking() const {
  BitCounter held;
  if (!block_.empty()) WriteBlock(held, block_.data(), block_.size(), blockCounts_);
  if (!segment_.empty()) WriteBlock(held, segment_.data(), segment_.size(), segmentCounts_);
  return bits_.Count() + held.Count() >= (pos_ - origin_) * 8;
}

// Parses while each step has its look-ahead at hand (all of it at the end),
// then drops what lies more than a window behind.
void Lh5Encoder::Parse(bool last) {
  finder_.SetWindow(window_.data(), base_, end_);
  while (pos_ < end_ && (last || pos_ + kLookahead <= end_)) Step();
  const uint64_t keep = std::min(pos_, nextInsert_) - std::min<uint64_t>(std::min(pos_, nextInsert_) - base_, MatchFinder::kMaxDistance);
  if (keep - base_ >= kSlideAt) {
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(keep - base_));
    base_ = keep;
  }
}

// One step of the parse: at pos the longest match, unless starting it one or
// two bytes later (after literals) promises more: a match's worth is weighed as
// four per byte less the bit length of its distance, roughly its saving.
void Lh5Encoder::Step() {
  Found m = MatchAt(pos_);
  if (m.length < MatchFinder::kMinMatch) {
    Emit(Literal(Byte(pos_++)));
    return;
  }
  // Look ahead while a later start pays for its literals.
  while (m.length < kLazyLimit) {
    const Found next = MatchAt(pos_ + 1, m.length - 1);
    if (next.length >= MatchFinder::kMinMatch && Worth(next) > Worth(m) + kOneAhead) {
      Emit(Literal(Byte(pos_++)));
      m = next;
      continue;
    }
    if (m.length >= kLookTwoBelow) break;
    const Found after = MatchAt(pos_ + 2, m.length - 1);
    if (after.length >= MatchFinder::kMinMatch && Worth(after) > Worth(m) + kTwoAhead) {
      Emit(Literal(Byte(pos_++)));
      Emit(Literal(Byte(pos_++)));
      m = after;
      continue;
    }
    break;
  }
  Emit(Match(m.length, m.distance));
  pos_ += static_cast<uint64_t>(m.length);
}

// The longest match at pos if longer than atLeast; positions are entered into
// the finder in order, and the last few answers are kept for the look-ahead
// (which only moves on to a position where it found a match).
Lh5Encoder::Found Lh5Encoder::MatchAt(uint64_t pos, int atLeast) {
  Found& slot = cache_[pos & 3];
  if (cachedPos_[pos & 3] == pos) return slot;
  Found f;
  if (pos < end_) {
    while (nextInsert_ < pos) finder_.Insert(nextInsert_++);
    f = finder_.InsertAndFind(pos, atLeast);
    nextInsert_ = pos + 1;
    if (f.length == MatchFinder::kMinMatch && !ShortMatchPays(pos, f)) f.length = 0;
  }
  cachedPos_[pos & 3] = pos;
  slot = f;
  return f;
}

// Whether a three-byte match is worth taking: one within 4 KiB always (dropping those
// that seem not to pay loses on data packed already); a further one when it costs
// fewer bits than its three literals, priced by the block being gathered (a code it
// has not used as 16 bits).
bool Lh5Encoder::ShortMatchPays(uint64_t pos, const Found& f) {
  if (f.distance <= kFarShortMatch) return true;
  if (!gathered_) return false;
  if (stale_) Reprice();
  auto bits = [](uint8_t length) { return length == 0 ? kMaxCodeBits : length; };
  const int cls = PositionClass(f.distance - 1);
  const int match = bits(lengths_.c[256]) + bits(lengths_.p[cls]) + std::max(cls - 1, 0);
  const int literals = bits(lengths_.c[Byte(pos)]) + bits(lengths_.c[Byte(pos + 1)]) + bits(lengths_.c[Byte(pos + 2)]);
  return match < literals;
}

// Codes are weighed a segment at a time: a segment joins the block before it
// when one shared set of tables is estimated to be cheaper than a block of its
// own; otherwise that block is written and the segment begins the next.
void Lh5Encoder::Emit(Token t) {
  segment_.push_back(t);
  segmentCounts_.Add(t);
  if (segment_.size() == kSegment) EndSegment();
}

// Prices each code by its share of the block being gathered: about the length its
// code will get. Done when a price is asked for after the block has grown.
void Lh5Encoder::Reprice() {
  auto price = [](const uint32_t* counts, int n, uint8_t* bits) {
    uint32_t total = 0;
    for (int i = 0; i < n; ++i) total += counts[i];
    for (int i = 0; i < n; ++i) {
      const double b = counts[i] == 0 ? kMaxCodeBits : std::log2(static_cast<double>(total) / counts[i]) + 0.5;
      bits[i] = static_cast<uint8_t>(std::clamp(b, 1.0, static_cast<double>(kMaxCodeBits)));
    }
  };
  price(blockCounts_.c.data(), kNC, lengths_.c);
  price(blockCounts_.p.data(), kNP, lengths_.p);
  stale_ = false;
}

void Lh5Encoder::EndSegment() {
  if (segment_.empty()) return;
  const Frequencies& counts = segmentCounts_;
  const double segmentBits = EstimateBlockBits(counts);
  if (!block_.empty()) {
    Frequencies joined = blockCounts_;
    joined.Add(counts);
    const double joinedBits = EstimateBlockBits(joined);
    if (block_.size() + segment_.size() <= kMaxBlockCodes && joinedBits <= blockBits_ + segmentBits) {
      block_.insert(block_.end(), segment_.begin(), segment_.end());
      blockCounts_ = joined;
      blockBits_ = joinedBits;
      segment_.clear();
      segmentCounts_ = Frequencies{};
      gathered_ = stale_ = true;
      return;
    }
    WriteBlock(bits_, block_.data(), block_.size(), blockCounts_);
    block_.clear();
  }
  block_.swap(segment_);
  segment_.clear();
  blockCounts_ = counts;
  segmentCounts_ = Frequencies{};
  blockBits_ = segmentBits;
  gathered_ = stale_ = true;
}

std::vector<uint8_t> EncodeLh5(const uint8_t* data, size_t size, Lh5Ending ending) {
  std::vector<uint8_t> result;
  Lh5Encoder encoder;
  encoder.Start(ending, &result);
  encoder.Put(data, size);
  encoder.Finish();
  return result;
}

}  // namespace codecs
