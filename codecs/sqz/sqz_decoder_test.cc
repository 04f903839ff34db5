#include "codecs/sqz/sqz_decoder.h"

#include <gtest/gtest.h>

#include "codecs/crc.h"
#include "codecs/sqz/sqz_reader.h"
#include "testkit/files.h"
#include "testkit/samples_dir.h"
#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

using testkit::FileContents;
using testkit::ScratchDir;

// Archives made by SQZ.EXE itself, one per method; see SAMPLES.md.
std::string Fixture(const std::string& name) { return FileContents(testkit::SamplesDir("sqz") + "/" + name); }
#define SKIP_WITHOUT_SAMPLES() \
  if (testkit::SamplesDir("sqz").empty()) GTEST_SKIP() << "no -DMORVEL_SAMPLES directory (SAMPLES.md)"

// Bits most significant first, as the decoder reads them.
class Bits {
 public:
  Bits& Put(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (used_ % 8)));
      ++used_;
    }
    return *this;
  }
  // A block of `symbols` symbols whose three codes each hold one symbol, sent with no bits.
  Bits& Block(unsigned symbols, unsigned literal, unsigned distance) {
    return Put(symbols, 14).Put(0, 5).Put(0, 5).Put(0, 9).Put(literal, 9).Put(0, 5).Put(distance, 5);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t used_ = 0;
};

std::string Decode(const std::string& packed, uint8_t method, size_t size, bool* ok = nullptr) {
  std::string out, error;
  bool good = DecodeSqzMember(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), method, size, &out,
                              &error);
  if (ok) *ok = good;
  return good ? out : "error: " + error;
}

TEST(SqzDecoder, DecodesEveryMethodOfSqzExeIntoTheReaderAndOntoDisk) {
  SKIP_WITHOUT_SAMPLES();
  std::string first;
  for (int method = 1; method <= 4; ++method) {
    std::string archive = Fixture("license_m" + std::to_string(method) + ".sqz"), error;
    ASSERT_FALSE(archive.empty()) << method;
    std::vector<SqzEntry> entries;
    ASSERT_TRUE(TestSqzBytes(archive, &entries, &error)) << error;  // every member's CRC-32 checked
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].method, method);
    EXPECT_LT(entries[0].compressedSize, entries[0].originalSize / 2);

    ScratchDir dir;
    std::vector<Member> extracted;
    ASSERT_TRUE(ExtractSqzArchive(dir.Write("L.SQZ", archive), dir.Sub("out"), &extracted, &error)) << error;
    ASSERT_EQ(extracted.size(), 1u);
    std::string data = FileContents(dir.path + "/out/LICENSE");
    EXPECT_EQ(data.size(), entries[0].originalSize);
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size()), entries[0].crc32);
    EXPECT_EQ(data.find("Apache License"), 33u);  // the leading spaces come from before the start
    if (method == 1) first = data;
    EXPECT_EQ(data, first);
  }
}

TEST(SqzDecoder, HandBuiltStreams) {
  const struct {
    const char* what;
    uint8_t method;
    std::string packed;
    size_t size;
    std::string want;
  } kCases[] = {
      {"empty member", 1, "", 0, ""},
      {"one byte", 1, Bits().Block(1, 'A', 0).bytes(), 1, "A"},
      {"a block repeats its symbol", 3, Bits().Block(3, 'B', 0).bytes(), 3, "BBB"},
      {"two blocks", 2, Bits().Block(1, 'A', 0).Block(1, 'B', 0).bytes(), 2, "AB"},
      {"a copy from just before the start reads spaces", 1, Bits().Block(1, 256, 0).bytes(), 3, "   "},
      {"63 back from the start is still a space", 1, Bits().Block(1, 256, 6).Put(31, 5).bytes(), 3, "   "},
      {"64 back from the start is a zero", 1, Bits().Block(1, 256, 7).Put(0, 6).bytes(), 3, std::string("\0  ", 3)},
      {"the output stops at the size", 3, Bits().Block(1, 256 + 31, 0).Put(63, 6).bytes(), 5, "     "},
      {"method 5", 5, Bits().Block(1, 'A', 0).bytes(), 1, "error: compression method 5 is not one of SQZ's packing methods 1 to 4"},
      {"cut short", 1, Bits().Block(1, 'A', 0).bytes().substr(0, 6), 1, "error: the compressed data ends early"},
      {"more output than the data holds", 1, Bits().Block(1, 'A', 0).bytes(), 2, "error: the compressed data ends early"},
      {"a block of no symbols", 1, Bits().Block(0, 'A', 0).bytes(), 1,
       "error: damaged compressed data (a block of no symbols)"},
      {"a single symbol out of range", 1, Bits().Put(1, 14).Put(0, 5).Put(19, 5).bytes(), 1,
       "error: damaged compressed data (a single symbol out of range)"},
      {"an incomplete code", 1, Bits().Put(1, 14).Put(2, 5).Put(1, 3).Put(2, 3).bytes(), 1,
       "error: damaged compressed data (a Huffman table that is not a code)"},
      {"a length symbol past methods 3 and 4's table", 4, Bits().Block(1, 256 + 32, 0).bytes(), 3,
       "error: damaged compressed data (a length symbol past the table)"},
      {"a distance past method 1's window", 1, Bits().Block(1, 256, 16).bytes(), 3,
       "error: damaged compressed data (a distance past the window)"},
      {"a distance past method 2's window", 2, Bits().Block(1, 256, 30).Put(8191, 13).bytes(), 3,
       "error: damaged compressed data (a distance past the window)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Decode(c.packed, c.method, c.size), c.want) << c.what;
  }
}

TEST(SqzDecoder, SendsCodeLengthsThroughTheSmallCodeAndCopiesOverlap) {
  // Method 2: 'x', then symbol 300 (length 47) from distance 0, a copy that feeds itself.
  // The small code: symbols 0 (one zero), 1 (3..18 zeros), 2 (20+ zeros) and 3 (length 1),
  // each two bits long, sent as four 3-bit lengths of 2, then the 2-bit zero run after three.
  Bits b;
  b.Put(2, 14).Put(4, 5).Put(2, 3).Put(2, 3).Put(2, 3).Put(0, 2).Put(2, 3);
  // Literal/length lengths: 120 zeros (2 + 100 in 7 bits), length 1, 179 zeros, length 1.
  b.Put(301, 9).Put(2, 2).Put(100, 7).Put(3, 2).Put(2, 2).Put(127, 7).Put(32, 7).Put(3, 2);
  b.Put(0, 5).Put(0, 5);  // distances: the single symbol 0, no bits
  b.Put(0, 1).Put(1, 1);  // 'x', then symbol 300
  EXPECT_EQ(Decode(b.bytes(), 2, 48), std::string(48, 'x'));
}

TEST(SqzDecoder, SurvivesEveryCutAndBitFlipOfARealMember) {
  SKIP_WITHOUT_SAMPLES();
  for (int method = 1; method <= 4; ++method) {
    std::string archive = Fixture("license_m" + std::to_string(method) + ".sqz"), error;
    std::vector<SqzEntry> entries;
    ASSERT_TRUE(TestSqzBytes(archive, &entries, &error)) << error;
    const SqzEntry& e = entries[0];
    std::string packed = archive.substr(e.dataOffset, e.compressedSize);
    for (size_t cut = 0; cut < packed.size(); cut += 13) {
      bool ok = true;
      std::string out = Decode(packed.substr(0, cut), e.method, e.originalSize, &ok);
      EXPECT_FALSE(ok) << cut;
    }
    for (size_t at = 0; at < packed.size(); at += 29) {
      std::string damaged = packed;
      damaged[at] ^= static_cast<char>(1 << (at % 8));
      bool ok = false;
      std::string out = Decode(damaged, e.method, e.originalSize, &ok);
      if (ok) EXPECT_EQ(out.size(), e.originalSize);
      else EXPECT_NE(out, "error: ");
    }
  }
}

}  // namespace
}  // namespace codecs
