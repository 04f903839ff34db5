#include "codecs/zip/unreduce.h"

#include <gtest/gtest.h>

#include "testkit/reducer.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using namespace std::string_literals;

using testkit::FollowerCode;
using testkit::FollowerSets;
using testkit::kDle;
using testkit::Text;
using testkit::Noise;
using testkit::Reduce;

std::string Expand(const std::string& packed, int method, uint32_t size) {
  std::string out, error;
  EXPECT_TRUE(Unreduce(packed, method, size, &out, &error)) << error;
  return out;
}

std::string ExpandError(const std::string& packed, int method, uint32_t size) {
  std::string out, error;
  EXPECT_FALSE(Unreduce(packed, method, size, &out, &error));
  return error;
}

// A hand-built repeat-coded stream with no follower sets: every byte as its eight bits.
std::string Plain(const std::string& coded) { return FollowerCode(coded, FollowerSets{}); }

// Text with long and short repeats, 90 bytes alone and in runs, noise, and a run long
// enough for the longest copy of every factor.
std::string Sample() {
  std::string data = Text(3000, 7);
  data += std::string(5, kDle) + "x" + kDle + std::string(1, '\0') + kDle + "A";
  data += Noise(600, 8);
  data += std::string(900, 'z');
  data += Text(1500, 7);  // repeats the start from further back than factor 1 reaches
  return data;
}

TEST(Unreduce, RoundTripsEveryFactorAndFollowerSetSize) {
  const std::string data = Sample();
  for (int method = kZipFirstReduced; method <= kZipLastReduced; ++method) {
    for (size_t limit : {0, 1, 2, 3, 5, 32}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", sets of up to " + std::to_string(limit));
      const std::string packed = Reduce(data, method, limit);
      EXPECT_EQ(Expand(packed, method, static_cast<uint32_t>(data.size())), data);
      if (limit == 0) {
        EXPECT_LT(packed.size(), data.size() - 1000);  // the repeats were found
      }
    }
  }
}

TEST(Unreduce, HandBuiltStreams) {
  struct Case {
    const char* what;
    std::string coded;  // the repeat-coded stream
    int method;
    std::string expected;
  };
  const std::string dle(1, kDle);
  const std::string far = Text(4096, 3);
  const Case cases[] = {
      {"one literal", "A", 2, "A"},
      {"90 00 is a literal 90", dle + '\0' + "B", 3, dle + "B"},
      // Factor 1: V 01 is length 1 + 3, distance (V >> 7) * 256 + C + 1.
      {"a copy before the start is zeros", dle + "\x01\x09", 2, std::string(4, '\0')},
      {"a copy that runs on into its own bytes", "AB" + dle + "\x01\x02", 2, std::string("AB\0AB\0", 6)},
      // Factor 4: V 0F is length 15 + one more byte, distance (V >> 4) * 256 + C + 1.
      {"a length at the mask takes one more byte", "Q" + dle + "\x0F\x02\x00"s, 5, std::string(21, 'Q')},
      {"the furthest copy of factor 4", far + dle + "\xF0\xFF", 5, far + far.substr(0, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Expand(Plain(c.coded), c.method, static_cast<uint32_t>(c.expected.size())), c.expected);
  }
}

TEST(Unreduce, StopsAtTheSizeItIsGiven) {
  const std::string data = Sample();
  const std::string packed = Reduce(data, 4, 32);
  EXPECT_EQ(Expand(packed, 4, 0), "");
  EXPECT_EQ(Expand("", 4, 0), "");
  EXPECT_EQ(Expand(packed, 4, 1), data.substr(0, 1));
  EXPECT_EQ(Expand(packed, 4, 3050), data.substr(0, 3050));
  // A copy cut short by the end of the member.
  EXPECT_EQ(Expand(Plain("AB" + std::string(1, kDle) + "\x05\x01"), 2, 5), "ABABA");
}

TEST(Unreduce, DamagedStreams) {
  const std::string data = Sample();
  const std::string packed = Reduce(data, 3, 32);
  const uint32_t size = static_cast<uint32_t>(data.size());
  EXPECT_EQ(ExpandError(packed.substr(0, packed.size() - 1), 3, size).find("reduced data ends after "), 0u);
  EXPECT_EQ(ExpandError(Plain("AB"), 3, 3), "reduced data ends after 2 of 3 bytes");
  EXPECT_EQ(ExpandError(packed.substr(0, 10), 3, size), "reduced data ends in its follower sets");
  EXPECT_EQ(ExpandError("", 3, 1), "reduced data ends in its follower sets");

  // The set of byte 255 comes first: six bits of 33.
  EXPECT_EQ(ExpandError(std::string("\x21") + std::string(300, '\0'), 2, 1),
            "the follower set of byte 255 holds 33 bytes, more than 32");

  // Byte 0's set holds three bytes, so an index takes two bits: "c" is flag 0, index 2
  // (bits 0 to 2 of the byte after the sets), and 3 is past the set.
  FollowerSets sets;
  sets[0] = "abc";
  std::string coded = FollowerCode("c", sets);
  ASSERT_EQ(coded.substr(195), "\x04");
  ASSERT_EQ(Expand(coded, 2, 1), "c");
  coded.back() = '\x06';
  EXPECT_EQ(ExpandError(coded, 2, 1), "follower index 3 past a set of 3 after 0 bytes");

  EXPECT_EQ(ExpandError(packed, 1, size), "method 1 is not one of reduce's (2 to 5)");
  EXPECT_EQ(ExpandError(packed, 6, size), "method 6 is not one of reduce's (2 to 5)");
}

}  // namespace
}  // namespace codecs
