// -lh3-: blocks of static Huffman codes. Literal/length code lengths are sent
// one flag bit each (then four bits, less one); position code lengths in four
// bits each, or a fixed table; three leading lengths of 1 mean a single code.
#include <cstdint>

#include "codecs/lzh/method_decoders.h"
#include "codecs/lzh/prefix_code.h"

namespace codecs {

namespace {

constexpr int kMinMatch = 3;
constexpr int kCodes = 286;
constexpr int kExtended = kCodes - 1;  // followed by 8 bits added to it
constexpr int kPositions = 128;        // upper seven bits of a position in the 8 KiB window
constexpr int kLowBits = 6;

bool IsSingleMark(const uint8_t* lengths) { return lengths[0] == 1 && lengths[1] == 1 && lengths[2] == 1; }

bool ReadCodeTable(MsbBitReader& in, PrefixCode* code) {
  uint8_t lengths[kCodes];
  for (int i = 0; i < kCodes; ++i) {
    lengths[i] = in.Get(1) ? static_cast<uint8_t>(in.Get(4) + 1) : 0;
    if (i == 2 && IsSingleMark(lengths)) {
      const int only = static_cast<int>(in.Get(9));
      if (only >= kCodes) return false;
      code->BuildSingle(only);
      return true;
    }
  }
  return code->Build(lengths, kCodes);
}

bool ReadPositionTable(MsbBitReader& in, PrefixCode* code) {
  uint8_t lengths[kPositions];
  for (int i = 0; i < kPositions; ++i) {
    lengths[i] = static_cast<uint8_t>(in.Get(4));
    if (i == 2 && IsSingleMark(lengths)) {
      code->BuildSingle(static_cast<int>(in.Get(7)));
      return true;
    }
  }
  return code->Build(lengths, kPositions);
}

// The position code of a block that sends none: symbol 0 in 2 bits, then 2 of
// 4 bits, 3 of 5, 7 of 6, 18 of 7, 47 of 8 and 50 of 9.
PrefixCode FixedPositionCode() {
  return PrefixCode::FromRuns({{2, 1}, {4, 2}, {5, 3}, {6, 7}, {7, 18}, {8, 47}, {9, 50}});
}

}  // namespace

bool DecodeLh3(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error) {
  static const PrefixCode fixedPositions = FixedPositionCode();
  PrefixCode codes, sentPositions;
  const PrefixCode* positions = &fixedPositions;
  uint32_t blockLeft = 0;
  while (!out.full() && !in.Overrun()) {
    if (blockLeft == 0) {
      blockLeft = in.Get(16);
      if (blockLeft == 0) break;
      bool ok = ReadCodeTable(in, &codes);
      positions = &fixedPositions;
      if (ok && in.Get(1)) {
        ok = ReadPositionTable(in, &sentPositions);
        positions = &sentPositions;
      }
      if (in.Overrun()) break;
      if (!ok) {
        *error = kBadTable;
        return false;
      }
    }
    --blockLeft;
    int c = codes.Decode(in);
    if (c < 0) {
      *error = kBadCode;
      return false;
    }
    if (c == kExtended) c += static_cast<int>(in.Get(8));
    if (c < 256) {
      out.Put(static_cast<uint8_t>(c));
      continue;
    }
    const int upper = positions->Decode(in);
    if (upper < 0) {
      *error = kBadCode;
      return false;
    }
    const uint32_t p = (static_cast<uint32_t>(upper) << kLowBits) | in.Get(kLowBits);
    if (in.Overrun()) break;
    if (!out.Copy(p + 1, static_cast<size_t>(c - 256 + kMinMatch), error)) return false;
  }
  return FinishDecoding(in, out, error);
}

}  // namespace codecs
