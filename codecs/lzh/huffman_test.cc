#include "codecs/lzh/huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace codecs {
namespace {

// Frequencies in a Fibonacci series give the deepest optimal tree there is: n symbols,
// codes up to n - 1 bits. -lh5- stores lengths of at most 16 bits.
TEST(HuffmanTest, FibonacciFrequenciesStayWithinSixteenBits) {
  for (int n : {17, 18, 24, 40}) {
    std::vector<uint32_t> freq(n);
    freq[0] = freq[1] = 1;
    for (int i = 2; i < n; ++i) freq[i] = freq[i - 1] + freq[i - 2];
    std::vector<uint8_t> lengths(n);
    ASSERT_EQ(BuildCodeLengths(freq.data(), n, 16, lengths.data()), n);
    uint64_t kraft = 0;  // in units of 2^-16: a complete prefix code sums to exactly 1
    for (int i = 0; i < n; ++i) {
      EXPECT_GE(lengths[i], 1) << "n " << n << " symbol " << i;
      EXPECT_LE(lengths[i], 16) << "n " << n << " symbol " << i;
      if (lengths[i] >= 1 && lengths[i] <= 16) kraft += uint64_t{1} << (16 - lengths[i]);
      if (i > 0) {
        EXPECT_LE(lengths[i], lengths[i - 1]) << "a commoner symbol got a longer code";
      }
    }
    EXPECT_EQ(kraft, uint64_t{1} << 16) << "n " << n;
  }
}

// Below the limit the lengths are the optimal ones: for 17 Fibonacci symbols, 1 to 16
// bits, the two rarest 16.
TEST(HuffmanTest, ShallowTreesKeepTheirOptimalLengths) {
  std::vector<uint32_t> freq(17);
  freq[0] = freq[1] = 1;
  for (int i = 2; i < 17; ++i) freq[i] = freq[i - 1] + freq[i - 2];
  std::vector<uint8_t> lengths(17);
  BuildCodeLengths(freq.data(), 17, 16, lengths.data());
  EXPECT_EQ(lengths[0], 16);
  EXPECT_EQ(lengths[1], 16);
  for (int i = 2; i < 17; ++i) EXPECT_EQ(lengths[i], 17 - i) << i;
}

}  // namespace
}  // namespace codecs
