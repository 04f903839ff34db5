// The -lh5- compressor: LZ77 over an 8 KiB window (matches of 3..256 bytes)
// coded in blocks of up to 65535 codes, each with its own static Huffman
// tables, the bit stream LHA 2.x and zoo 2.1 (method 2) share.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/lzh/bit_writer.h"
#include "codecs/lzh/match_finder.h"

namespace codecs {

enum class Lh5Ending {
  kNone,       // LHA: the reader stops at the original size
  kZeroBlock,  // zoo: a block of zero codes marks the end of the data
};

// Compresses a stream given a piece at a time, holding a window and a block of
// codes, never the stream: the output is appended to the vector Start names,
// which the caller may empty between pieces. One encoder serves stream after
// stream and keeps its tables.
class Lh5Encoder {
 public:
  // One code of the parse: a literal byte (value < 256) or a match, packed as
  // code | (distance - 1) << 16.
  using Token = uint32_t;
  // Symbol counts of a run of codes.
  struct Frequencies {
    std::array<uint32_t, 256 + MatchFinder::kMaxMatch - MatchFinder::kMinMatch + 1> c{};
    std::array<uint32_t, 14> p{};
    void Add(Token t) {
      ++c[t & 0xFFFF];
      if ((t & 0xFFFF) >= 256) ++p[(t >> 16) == 0 ? 0 : 32 - __builtin_clz(t >> 16)];
    }
    void Add(const Frequencies& o) {
      for (size_t i = 0; i < c.size(); ++i) c[i] += o.c[i];
      for (size_t i = 0; i < p.size(); ++i) p[i] += o.p[i];
    }
  };

  // About the code lengths of the block being gathered, for pricing matches against literals.
  struct Lengths {
    uint8_t c[256 + MatchFinder::kMaxMatch - MatchFinder::kMinMatch + 1];
    uint8_t p[14];
  };

  Lh5Encoder();
  void Start(Lh5Ending ending, std::vector<uint8_t>* out);
  void Put(const uint8_t* data, size_t size);
  void Finish();
  // Whether what has been coded of this stream so far takes at least as many bits
  // as its bytes: the bits written plus those the codes held would take as blocks
  // of their own, against the bytes parsed.
  bool NotShrinking() const;

 private:
  using Found = MatchFinder::Match;
  static constexpr int kMaxChain = 96;
  static constexpr int kNice = 128;
  static constexpr int kLazyLimit = 64;             // matches this long are taken without looking ahead
  static constexpr int kLookTwoBelow = 8;           // only shorter matches are checked two bytes ahead
  static constexpr int kOneAhead = 1;               // the worth a match one byte later must gain
  static constexpr int kTwoAhead = 3;               // and one two bytes later
  static constexpr uint32_t kFarShortMatch = 4096;  // a 3-byte match further than this must be priced

  static int Worth(const Found& f) { return f.length * 4 - (31 - __builtin_clz(f.distance)); }
  uint8_t Byte(uint64_t pos) const { return window_[pos - base_]; }
  void Parse(bool last);
  void Step();
  Found MatchAt(uint64_t pos, int atLeast = 0);
  bool ShortMatchPays(uint64_t pos, const Found& f);
  void Emit(Token t);
  void EndSegment();
  void Reprice();

  Lh5Ending ending_ = Lh5Ending::kNone;
  std::vector<uint8_t>* out_ = nullptr;
  BitWriter bits_{nullptr};
  MatchFinder finder_;
  std::vector<uint8_t> window_;  // the bytes from position base_ to end_
  uint64_t origin_ = 0;          // where this stream's positions begin
  uint64_t base_ = 0;
  uint64_t end_ = 0;
  uint64_t pos_ = 0;  // the next position to parse
  uint64_t nextInsert_ = 0;
  Found cache_[4];
  uint64_t cachedPos_[4] = {};
  std::vector<Token> block_;  // the codes of the block being gathered
  Frequencies blockCounts_;
  double blockBits_ = 0;
  std::vector<Token> segment_;
  Frequencies segmentCounts_;
  Lengths lengths_;
  bool gathered_ = false;  // this stream has codes in the block
  bool stale_ = false;     // the block has grown since lengths_ was priced
};

// Compresses data[0..size) into one -lh5- stream.
std::vector<uint8_t> EncodeLh5(const uint8_t* data, size_t size, Lh5Ending ending = Lh5Ending::kNone);

}  // namespace codecs
