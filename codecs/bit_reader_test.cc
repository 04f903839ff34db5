// BitReader against bits taken one by one from the bytes: both orders, read whole or
// from a source in pieces of every size around the eight bytes a refill loads, and
// overrun exactly when a bit past the end is consumed.
#include "codecs/bit_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace codecs {
namespace {

class Pieces : public ByteSource {
 public:
  Pieces(const std::vector<uint8_t>& bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  size_t Next(const uint8_t** data) override {
    const size_t n = std::min(piece_, bytes_.size() - at_);
    *data = bytes_.data() + at_;
    at_ += n;
    return n;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t piece_;
  size_t at_ = 0;
};

// Bit i of the bytes in the reader's order; zero past the end.
uint32_t BitAt(const std::vector<uint8_t>& bytes, uint64_t i, bool msbFirst) {
  if (i / 8 >= bytes.size()) return 0;
  return bytes[i / 8] >> (msbFirst ? 7 - i % 8 : i % 8) & 1;
}

template <bool kMsbFirst>
void ReadsAsTheBitsAre(const std::vector<uint8_t>& bytes, size_t piece) {
  Pieces source(bytes, piece);
  BitReader<kMsbFirst> whole(bytes.data(), bytes.size()), pieces(source);
  std::mt19937 random(static_cast<uint32_t>(piece));
  uint64_t at = 0;
  while (at < bytes.size() * 8 + 70) {
    const int n = static_cast<int>(random() % 33);
    uint32_t want = 0;
    for (int k = 0; k < n; ++k) {
      const uint32_t bit = BitAt(bytes, at + static_cast<uint64_t>(k), kMsbFirst);
      want |= kMsbFirst ? bit << (n - 1 - k) : bit << k;
    }
    ASSERT_EQ(whole.Get(n), want) << "bit " << at << ", piece " << piece;
    ASSERT_EQ(pieces.Get(n), want) << "bit " << at << ", piece " << piece;
    at += static_cast<uint64_t>(n);
    EXPECT_EQ(whole.Overrun(), at > bytes.size() * 8) << "bit " << at;
    EXPECT_EQ(pieces.Overrun(), at > bytes.size() * 8) << "bit " << at << ", piece " << piece;
  }
}

TEST(BitReaderTest, ReadsTheBitsInOrderWholeOrInPieces) {
  std::vector<uint8_t> bytes(203);
  std::mt19937 random(7);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  for (const size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{16}, size_t{64}, bytes.size()}) {
    ReadsAsTheBitsAre<true>(bytes, piece);
    ReadsAsTheBitsAre<false>(bytes, piece);
  }
}

TEST(BitReaderTest, AnEmptyInputOverrunsAtTheFirstBit) {
  MsbBitReader in(nullptr, 0);
  EXPECT_EQ(in.Peek(32), 0u);
  EXPECT_FALSE(in.Overrun());
  in.Skip(0);
  EXPECT_FALSE(in.Overrun());
  in.Skip(1);
  EXPECT_TRUE(in.Overrun());
}

}  // namespace
}  // namespace codecs
