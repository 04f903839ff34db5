// -lh1- and -lh2-: one adaptive code for literals and match lengths; the
// position's upper bits from a fixed code (-lh1-) or a second adaptive code
// that gains a leaf for every 64 bytes of output (-lh2-), its low six bits as
// they are.
#include <cstdint>

#include "codecs/lzh/adaptive_tree.h"
#include "codecs/lzh/method_decoders.h"
#include "codecs/lzh/prefix_code.h"

namespace codecs {

namespace {

constexpr int kMinMatch = 3;
constexpr int kLh1Codes = 256 + 60 - kMinMatch + 1;  // 314: matches of 3..60 bytes
constexpr int kLh2Codes = 286;
constexpr int kLh2Extended = kLh2Codes - 1;  // this code is followed by 8 bits added to it
constexpr int kLowBits = 6;
constexpr int kLh2Leaves = 8192 >> kLowBits;  // position classes of the 8 KiB window
constexpr uint64_t kLeafEvery = 64;           // bytes of output per new position leaf

// -lh1-'s position code: the upper six bits of a position, symbol 0 in 3 bits,
// then 3 of 4 bits, 8 of 5, 12 of 6, 24 of 7 and 16 of 8.
PrefixCode FixedPositionCode() { return PrefixCode::FromRuns({{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}}); }

}  // namespace

bool DecodeLh1(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error) {
  static const PrefixCode position = FixedPositionCode();
  AdaptiveTree codes;
  codes.StartFull(kLh1Codes);
  while (!out.full() && !in.Overrun()) {
    const int c = codes.Decode(in);
    codes.Update(c);
    if (c < 256) {
      out.Put(static_cast<uint8_t>(c));
      continue;
    }
    const uint32_t upper = static_cast<uint32_t>(position.Decode(in));
    const uint32_t p = (upper << kLowBits) | in.Get(kLowBits);
    if (in.Overrun()) break;
    if (!out.Copy(p + 1, static_cast<size_t>(c - 256 + kMinMatch), error)) return false;
  }
  return FinishDecoding(in, out, error);
}

bool DecodeLh2(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error) {
  AdaptiveTree codes, positions;
  codes.StartFull(kLh2Codes);
  positions.StartGrowing(kLh2Leaves);
  uint64_t nextLeafAt = kLeafEvery;
  int leaves = 1;
  while (!out.full() && !in.Overrun()) {
    int c = codes.Decode(in);
    codes.Update(c);
    if (c == kLh2Extended) c += static_cast<int>(in.Get(8));
    if (c < 256) {
      out.Put(static_cast<uint8_t>(c));
      continue;
    }
    while (leaves < kLh2Leaves && out.size() > nextLeafAt) {
      positions.AddLeaf(leaves++);
      nextLeafAt += kLeafEvery;
    }
    const int upper = positions.Decode(in);
    positions.Update(upper);
    const uint32_t p = (static_cast<uint32_t>(upper) << kLowBits) | in.Get(kLowBits);
    if (in.Overrun()) break;
    if (!out.Copy(p + 1, static_cast<size_t>(c - 256 + kMinMatch), error)) return false;
  }
  return FinishDecoding(in, out, error);
}

}  // namespace codecs
