#include "codecs/arc/distilled.h"

#include <vector>

#include "codecs/bit_reader.h"

namespace codecs {

namespace {

constexpr size_t kHeader = 3;          // node count (2 bytes), bits per node (1 byte)
constexpr uint32_t kMaxNodes = 0x274;  // PAK's own limit
constexpr int kMaxDepth = 64;
constexpr int kEndSymbol = 256;
constexpr int kFirstLength = 257;  // symbol 257 is a copy of 3 bytes
constexpr int kMinMatch = 3;
constexpr char kBeforeStart = ' ';

// The fixed distance code: 64 symbols of 3 to 8 bits, each code given with its first bit
// in bit 0.
constexpr uint8_t kDistanceBits[64] = {3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
                                       6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                       7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr uint8_t kDistanceCode[64] = {
    0x00, 0x02, 0x04, 0x0c, 0x01, 0x06, 0x0a, 0x0e, 0x11, 0x16, 0x1a, 0x1e, 0x05, 0x09, 0x0d, 0x15,
    0x19, 0x1d, 0x25, 0x29, 0x2d, 0x35, 0x39, 0x3d, 0x03, 0x07, 0x0b, 0x13, 0x17, 0x1b, 0x23, 0x27,
    0x2b, 0x33, 0x37, 0x3b, 0x43, 0x47, 0x4b, 0x53, 0x57, 0x5b, 0x63, 0x67, 0x6b, 0x73, 0x77, 0x7b,
    0x0f, 0x1f, 0x2f, 0x3f, 0x4f, 0x5f, 0x6f, 0x7f, 0x8f, 0x9f, 0xaf, 0xbf, 0xcf, 0xdf, 0xef, 0xff,
};

// The symbol for every value of the next 8 bits; the code is complete, so each value has one.
struct DistanceTable {
  uint8_t symbol[256] = {};
  DistanceTable() {
    for (int s = 0; s < 64; ++s)
      for (int high = 0; high < (1 << (8 - kDistanceBits[s])); ++high)
        symbol[kDistanceCode[s] | high << kDistanceBits[s]] = static_cast<uint8_t>(s);
  }
};

// Low bits below the distance symbol: none for the first 4 output bytes, then one more
// each time the output passes 64 * 2^k - 60.
int LowBits(size_t pos) {
  int bits = 0;
  while (bits < 7 && pos >= (size_t{0x40} << bits) - 0x3C) ++bits;
  return bits;
}

bool Fail(const std::string& what, std::string* error) {
  *error = what;
  return false;
}

}  // namespace

bool DecodeDistilled(const uint8_t* data, size_t size, size_t originalSize, std::string* out, std::string* error) {
  static const DistanceTable distances;
  out->clear();
  if (originalSize == 0) return true;
  if (size < kHeader) return Fail("the compressed data ends early", error);
  uint32_t count = data[0] | data[1] << 8;
  int bits = data[2];
  if (count < 2 || count > kMaxNodes) return Fail("damaged compressed data (a tree of " + std::to_string(count) + " nodes)", error);
  if (bits < 1 || bits > 16) return Fail("damaged compressed data (tree nodes of " + std::to_string(bits) + " bits)", error);

  // Node i and i + 1 are the two branches of a pair: a value below the count names the
  // pair starting there, a larger one is a leaf for symbol value - count. The root is the
  // last pair.
  LsbBitReader in(data + kHeader, size - kHeader);
  std::vector<uint32_t> tree(count);
  for (uint32_t& node : tree) node = in.Get(bits);
  while (out->size() < originalSize) {
    uint32_t node = count - 2;
    for (int depth = 0; node < count; ++depth) {
      if (depth == kMaxDepth || node + 1 >= count) return Fail("damaged compressed data (a broken tree)", error);
      node = tree[node + in.Get(1)];
    }
    int symbol = static_cast<int>(node - count);
    if (in.Overrun()) return Fail("the compressed data ends early", error);
    if (symbol < kEndSymbol) {
      out->push_back(static_cast<char>(symbol));
      continue;
    }
    if (symbol == kEndSymbol) return Fail("the compressed data ends before the member's size", error);
    size_t length = static_cast<size_t>(symbol - kFirstLength + kMinMatch);
    size_t pos = out->size();
    int low = LowBits(pos);
    int slot = distances.symbol[in.Peek(8)];
    in.Skip(kDistanceBits[slot]);
    size_t distance = (static_cast<size_t>(slot) << low) + in.Get(low) + 1;
    if (in.Overrun()) return Fail("the compressed data ends early", error);
    // Before the start the window holds spaces.
    for (size_t i = 0; i < length && out->size() < originalSize; ++i) {
      size_t at = out->size();
      out->push_back(at >= distance ? (*out)[at - distance] : kBeforeStart);
    }
  }
  return true;
}

}  // namespace codecs
