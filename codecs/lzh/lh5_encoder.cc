#include "codecs/lzh/lh5_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "codecs/lzh/bit_writer.h"
#include "codecs/lzh/huffman.h"
#include "codecs/lzh/match_finder.h"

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

// One code of the parse: a literal byte (value < 256) or a match, packed as
// code | (distance - 1) << 16.
using Token = uint32_t;

inline Token Literal(uint8_t byte) { return byte; }
inline Token Match(int length, uint32_t distance) {
  return static_cast<uint32_t>(256 + length - MatchFinder::kMinMatch) | ((distance - 1) << 16);
}
inline int PositionClass(uint32_t p) { return p == 0 ? 0 : 32 - __builtin_clz(p); }

// The parse: at each position the longest match, unless starting it one or
// two bytes later (after literals) promises more: a match's worth is weighed as
// four per byte less the bit length of its distance, roughly its saving.
class Parser {
 public:
  Parser(const uint8_t* data, size_t size) : data_(data), size_(size), finder_(data, size, kMaxChain, kNice) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    tokens.reserve(size_ / 3 + 16);
    size_t pos = 0;
    while (pos < size_) {
      Found m = MatchAt(pos);
      if (m.length < MatchFinder::kMinMatch) {
        tokens.push_back(Literal(data_[pos++]));
        continue;
      }
      // Look ahead while a later start pays for its literals.
      while (m.length < kLazyLimit) {
        const Found next = MatchAt(pos + 1, m.length - 1);
        if (next.length >= MatchFinder::kMinMatch && Worth(next) > Worth(m) + kOneAhead) {
          tokens.push_back(Literal(data_[pos++]));
          m = next;
          continue;
        }
        if (m.length >= kLookTwoBelow) break;
        const Found after = MatchAt(pos + 2, m.length - 1);
        if (after.length >= MatchFinder::kMinMatch && Worth(after) > Worth(m) + kTwoAhead) {
          tokens.push_back(Literal(data_[pos++]));
          tokens.push_back(Literal(data_[pos++]));
          m = after;
          continue;
        }
        break;
      }
      tokens.push_back(Match(m.length, m.distance));
      pos += m.length;
    }
    return tokens;
  }

 private:
  static constexpr int kMaxChain = 96;
  static constexpr int kNice = 128;
  static constexpr int kLazyLimit = 64;             // matches this long are taken without looking ahead
  static constexpr int kLookTwoBelow = 8;           // only shorter matches are checked two bytes ahead
  static constexpr int kOneAhead = 1;               // the worth a match one byte later must gain
  static constexpr int kTwoAhead = 3;               // and one two bytes later
  static constexpr uint32_t kFarShortMatch = 4096;  // a 3-byte match further than this costs more than it saves

  struct Found {
    int length = 0;
    uint32_t distance = 0;
  };

  static int Worth(const Found& f) { return f.length * 4 - (31 - __builtin_clz(f.distance)); }

  // The longest match at pos if longer than atLeast; positions are entered
  // into the finder in order, and the last few answers are kept for the
  // look-ahead (which only moves on to a position where it found a match).
  Found MatchAt(size_t pos, int atLeast = 0) {
    Found& slot = cache_[pos & 3];
    if (cachedPos_[pos & 3] == pos) return slot;
    Found f;
    if (pos < size_) {
      while (nextInsert_ < pos) finder_.Insert(nextInsert_++);
      f.length = finder_.InsertAndFind(pos, atLeast, &f.distance);
      nextInsert_ = pos + 1;
      if (f.length == MatchFinder::kMinMatch && f.distance > kFarShortMatch) f.length = 0;
    }
    cachedPos_[pos & 3] = pos;
    slot = f;
    return f;
  }

  const uint8_t* data_;
  size_t size_;
  MatchFinder finder_;
  size_t nextInsert_ = 0;
  Found cache_[4];
  size_t cachedPos_[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

std::vector<Token> Parse(const uint8_t* data, size_t size) { return Parser(data, size).Run(); }

// Symbol counts of a run of tokens.
struct Frequencies {
  std::array<uint32_t, kNC> c{};
  std::array<uint32_t, kNP> p{};

  void Add(Token t) {
    ++c[t & 0xFFFF];
    if ((t & 0xFFFF) >= 256) ++p[PositionClass(t >> 16)];
  }
  void Add(const Frequencies& o) {
    for (int i = 0; i < kNC; ++i) c[i] += o.c[i];
    for (int i = 0; i < kNP; ++i) p[i] += o.p[i];
  }
};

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

// Block boundaries: the parse is cut into segments, and a segment joins the
// block before it when one shared set of tables is estimated to be cheaper
// than a block of its own.
std::vector<size_t> SplitBlocks(const std::vector<Token>& tokens) {
  constexpr size_t kSegment = 2048;
  std::vector<size_t> ends;
  Frequencies block;
  size_t blockStart = 0;
  double blockBits = 0;
  for (size_t start = 0; start < tokens.size(); start += kSegment) {
    const size_t end = std::min(tokens.size(), start + kSegment);
    Frequencies segment;
    for (size_t i = start; i < end; ++i) segment.Add(tokens[i]);
    if (start == blockStart) {
      block = segment;
      blockBits = EstimateBlockBits(block);
      continue;
    }
    Frequencies joined = block;
    joined.Add(segment);
    const double joinedBits = EstimateBlockBits(joined);
    const double segmentBits = EstimateBlockBits(segment);
    if (end - blockStart <= kMaxBlockCodes && joinedBits <= blockBits + segmentBits) {
      block = joined;
      blockBits = joinedBits;
    } else {
      ends.push_back(start);
      blockStart = start;
      block = segment;
      blockBits = segmentBits;
    }
  }
  if (!tokens.empty()) ends.push_back(tokens.size());
  return ends;
}

// Writes the lengths of a small table (the code-length code or the position
// code) as 3-bit values with a unary extension; after index `special` a 2-bit
// count of following zero lengths (at most 3) is inserted.
void WriteSmallTable(BitWriter& out, const uint8_t* lengths, int count, int countBits, int special) {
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

void WriteBlock(BitWriter& out, const Token* tokens, size_t count) {
  Frequencies f;
  for (size_t i = 0; i < count; ++i) f.Add(tokens[i]);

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
      out.Put(pLen[cls], pCode[cls]);
      if (cls > 1) out.Put(cls - 1, p & ((1u << (cls - 1)) - 1));
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodeLh5(const uint8_t* data, size_t size, Lh5Ending ending) {
  std::vector<uint8_t> result;
  result.reserve(size / 2 + 64);
  BitWriter out(&result);
  const std::vector<Token> tokens = Parse(data, size);
  size_t start = 0;
  for (size_t end : SplitBlocks(tokens)) {
    WriteBlock(out, tokens.data() + start, end - start);
    start = end;
  }
  // Readers that look a whole table index (up to 16 bits) ahead, as unar does,
  // must find the bits after the last code inside the data: LHA gets zero
  // bits, zoo its end marker.
  out.Put(ending == Lh5Ending::kZeroBlock ? 16 : 15, 0);
  out.Flush();
  return result;
}

}  // namespace codecs
