// A canonical prefix code rebuilt from its code lengths, as the static-Huffman
// LHA methods store their tables (shorter codes first, codes of one length in
// symbol order, the first code all zeros), and read back: a short code by one
// look-up, a longer one length by length.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "codecs/bit_reader.h"

namespace codecs {

class PrefixCode {
 public:
  static constexpr int kMaxBits = 16;

  // lengths[0..n): 0 for an unused symbol, else 1..kMaxBits. False when the
  // lengths ask for more codes than fit (an incomplete code is allowed: its
  // unused bit patterns fail in Decode).
  bool Build(const uint8_t* lengths, int n);
  // A fixed code given as runs of (length, symbols of that length) from symbol 0 up.
  static PrefixCode FromRuns(std::initializer_list<std::pair<int, int>> runs);
  // Every input decodes to `symbol`, taking no bits.
  void BuildSingle(int symbol);

  // The next symbol, or -1 for a bit pattern that is no code. Inline: a short code is
  // most of what a decoder reads.
  int Decode(MsbBitReader& in) const {
    const uint32_t bits = in.Peek(kMaxBits);
    if (const uint16_t entry = fast_[bits >> (kMaxBits - kFastBits)]; entry != kLonger) {
      in.Skip(entry & 31);
      return entry >> 5;
    }
    return DecodeLonger(in, bits);
  }

 private:
  // The codes of up to kFastBits bits are also found by one look at the next kFastBits:
  // symbol << 5 | length (length 0 for a code of one symbol), or kLonger for a longer
  // code (or none).
  static constexpr int kFastBits = 10;
  static constexpr uint16_t kLonger = 0xFFFF;
  void BuildFast();
  // A code longer than kFastBits (or none) at the next kMaxBits `bits`.
  int DecodeLonger(MsbBitReader& in, uint32_t bits) const;

  uint16_t count_[kMaxBits + 1] = {};
  std::vector<uint16_t> symbols_;  // ordered by length, then symbol
  std::array<uint16_t, size_t{1} << kFastBits> fast_ = MakeEmptyFast();

  static std::array<uint16_t, size_t{1} << kFastBits> MakeEmptyFast() {
    std::array<uint16_t, size_t{1} << kFastBits> fast;
    fast.fill(kLonger);
    return fast;
  }
};

}  // namespace codecs
