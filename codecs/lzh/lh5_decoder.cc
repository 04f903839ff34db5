// -lh4- to -lh7-: the block stream lh5_encoder.cc writes, read back.
#include <cstdint>

#include "codecs/lzh/method_decoders.h"
#include "codecs/lzh/prefix_code.h"

namespace codecs {

namespace {

constexpr int kNC = 510;  // literals, then match lengths 3..256
constexpr int kNT = 19;   // the code-length code
constexpr int kMinMatch = 3;

// A length of the code-length or position table: three bits, and from 7 on a
// run of one bits ended by a zero, one per step above 7.
bool ReadSmallLength(MsbBitReader& in, uint8_t* length) {
  int len = static_cast<int>(in.Get(3));
  if (len == 7) {
    while (in.Get(1) == 1) {
      if (++len > PrefixCode::kMaxBits || in.Overrun()) return false;
    }
  }
  *length = static_cast<uint8_t>(len);
  return true;
}

// The code-length code (countBits 5, with its 2-bit zero run after the third
// length) or the position code (no such run).
bool ReadSmallTable(MsbBitReader& in, int symbols, int countBits, bool zeroRunAfterThird, PrefixCode* code) {
  const int n = static_cast<int>(in.Get(countBits));
  if (n == 0) {
    const int only = static_cast<int>(in.Get(countBits));
    if (only >= symbols) return false;
    code->BuildSingle(only);
    return true;
  }
  if (n > symbols) return false;
  uint8_t lengths[32] = {};
  int i = 0;
  while (i < n) {
    if (!ReadSmallLength(in, &lengths[i++])) return false;
    if (zeroRunAfterThird && i == 3) {
      const int zeros = static_cast<int>(in.Get(2));
      if (i + zeros > n) return false;
      i += zeros;  // lengths[] is zero already
    }
  }
  return !in.Overrun() && code->Build(lengths, n);
}

bool ReadLiteralTable(MsbBitReader& in, const PrefixCode& lengthCode, PrefixCode* code) {
  const int n = static_cast<int>(in.Get(9));
  if (n == 0) {
    const int only = static_cast<int>(in.Get(9));
    if (only >= kNC) return false;
    code->BuildSingle(only);
    return true;
  }
  if (n > kNC) return false;
  uint8_t lengths[kNC] = {};
  int i = 0;
  while (i < n) {
    const int t = lengthCode.Decode(in);
    if (t < 0 || in.Overrun()) return false;
    if (t > 2) {
      lengths[i++] = static_cast<uint8_t>(t - 2);
      continue;
    }
    const int zeros = t == 0 ? 1 : t == 1 ? 3 + static_cast<int>(in.Get(4)) : 20 + static_cast<int>(in.Get(9));
    if (zeros > n - i) return false;
    i += zeros;
  }
  return code->Build(lengths, n);
}

}  // namespace

bool DecodeLh5(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error) {
  // Position classes: -lh4- and -lh5- send 14 (4-bit counts), -lh6- 16 and -lh7- 17 (5-bit).
  const int np = windowBits <= 13 ? 14 : windowBits + 1;
  const int pBits = windowBits <= 13 ? 4 : 5;
  PrefixCode lengthCode, literalCode, positionCode;
  while (!out.full()) {
    uint32_t codes = in.Get(16);
    if (in.Overrun() || codes == 0) break;  // zoo ends its stream with a block of no codes
    if (!ReadSmallTable(in, kNT, 5, true, &lengthCode) || !ReadLiteralTable(in, lengthCode, &literalCode) ||
        !ReadSmallTable(in, np, pBits, false, &positionCode)) {
      *error = in.Overrun() ? kPackedDataEndsEarly : kBadTable;
      return false;
    }
    for (; codes > 0 && !out.full(); --codes) {
      const int c = literalCode.Decode(in);
      if (c < 0) {
        *error = kBadCode;
        return false;
      }
      if (c < 256) {
        out.Put(static_cast<uint8_t>(c));
      } else {
        const int p = positionCode.Decode(in);
        if (p < 0) {
          *error = kBadCode;
          return false;
        }
        const uint32_t offset = p <= 1 ? static_cast<uint32_t>(p) : (1u << (p - 1)) + in.Get(p - 1);
        if (in.Overrun()) break;
        if (!out.Copy(offset + 1, static_cast<size_t>(c - 256 + kMinMatch), error)) return false;
      }
      if (in.Overrun()) break;
    }
    if (in.Overrun()) break;
  }
  return FinishDecoding(in, out, error);
}

}  // namespace codecs
