// The LZH decoders: every -lh5- stream our encoder makes decodes back, and
// hand-built streams show each method's fine print and each kind of damage.
// Archives made by other LHA programs are decoded in lzh_fixture_test.cc.
#include "codecs/lzh/lzh_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/lzh/bit_writer.h"
#include "codecs/lzh/lh5_encoder.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct Decoded {
  bool ok = false;
  std::string data;
  std::string error;
};

Decoded Decode(const std::string& method, const std::vector<uint8_t>& packed, uint64_t originalSize) {
  Decoded d;
  std::vector<uint8_t> out;
  d.ok = DecodeLzhData(method, packed.data(), packed.size(), originalSize, &out, &d.error);
  d.data.assign(out.begin(), out.end());
  if (d.ok) {
    EXPECT_EQ(d.data.size(), originalSize) << method;
  } else {
    EXPECT_FALSE(d.error.empty()) << method;
  }
  return d;
}

// Bits for hand-built streams, most significant first.
class Stream {
 public:
  Stream& Put(int count, uint32_t value) {
    writer_.Put(count, value);
    return *this;
  }
  std::vector<uint8_t> Bytes() {
    writer_.Flush();
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  BitWriter writer_{&bytes_};
};

// An -lh5- block header whose three tables each hold one symbol of no bits.
Stream& SingleSymbolBlock(Stream& s, uint32_t codes, int literal, int position, int positionBits = 4) {
  return s.Put(16, codes).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, literal).Put(positionBits, 0).Put(positionBits, position);
}

TEST(LzhDecoder, Lh5RoundTrips) {
  struct Sample {
    const char* kind;
    std::string data;
  };
  std::vector<Sample> samples;
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{257}, size_t{8191}, size_t{8192},
                      size_t{8193}, size_t{65535}, size_t{65536}, size_t{200000}}) {
    samples.push_back({"random", testkit::Noise(size, size)});
    samples.push_back({"prose", testkit::Text(size, size)});
    samples.push_back({"zeros", std::string(size, '\0')});
  }
  samples.push_back({"real text", testkit::RealText()});
  for (const Sample& s : samples) {
    for (Lh5Ending ending : {Lh5Ending::kNone, Lh5Ending::kZeroBlock}) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(s.data.data());
      const Decoded d = Decode("-lh5-", EncodeLh5(bytes, s.data.size(), ending), s.data.size());
      ASSERT_TRUE(d.ok) << s.kind << " " << s.data.size() << ": " << d.error;
      EXPECT_TRUE(d.data == s.data) << s.kind << " " << s.data.size();
    }
  }
}

// A writer hands the encoder a file in pieces, one encoder for member after member: cut
// anywhere, and after other streams, it gives the bytes of one whole stream.
TEST(LzhDecoder, Lh5InPiecesAndAfterOtherStreamsGivesTheWholeStreamsBytes) {
  const std::string samples[] = {testkit::Text(300000, 7), testkit::Noise(100000, 8), std::string(70000, 'z'),
                                 testkit::RealText(), testkit::Text(5000, 9)};
  Lh5Encoder encoder;
  for (const std::string& s : samples) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const std::vector<uint8_t> whole = EncodeLh5(bytes, s.size(), Lh5Ending::kZeroBlock);
    for (size_t piece : {size_t{1}, size_t{1000}, size_t{8193}, size_t{65536}}) {
      if (piece == 1 && s.size() > 20000) continue;  // a byte at a time only for the small one
      std::vector<uint8_t> out;
      encoder.Start(Lh5Ending::kZeroBlock, &out);
      for (size_t at = 0; at < s.size(); at += piece) encoder.Put(bytes + at, std::min(piece, s.size() - at));
      encoder.Finish();
      EXPECT_TRUE(out == whole) << s.size() << " bytes in pieces of " << piece;
    }
  }
}

// A block counts at most 65535 codes: a member can end exactly with a full
// block, or go on into the next.
TEST(LzhDecoder, Lh5MemberEndingAtABlockBoundary) {
  Stream s;
  SingleSymbolBlock(SingleSymbolBlock(s, 65535, 'x', 0), 1, 'y', 0);
  const std::vector<uint8_t> packed = s.Bytes();
  const Decoded full = Decode("-lh5-", packed, 65535);
  ASSERT_TRUE(full.ok) << full.error;
  EXPECT_EQ(full.data, std::string(65535, 'x'));
  const Decoded more = Decode("-lh5-", packed, 65536);
  ASSERT_TRUE(more.ok) << more.error;
  EXPECT_EQ(more.data, std::string(65535, 'x') + "y");
}

TEST(LzhDecoder, HandBuiltLh5Streams) {
  struct Case {
    const char* what;
    std::string method;
    std::vector<uint8_t> packed;
    uint64_t originalSize;
    bool ok;
    std::string result;  // the data, or a part of the error
  };
  Stream oneByte, windowCopy, twoBlocks, tooManyT, literalOutOfRange, tooManyP, overfull, farCopy, longCopy,
      endBlockEarly, lh6Positions, badCode;
  SingleSymbolBlock(oneByte, 1, 'A', 0);
  SingleSymbolBlock(windowCopy, 1, 256, 0);  // 3 bytes from 1 back: the spaces before the start
  SingleSymbolBlock(SingleSymbolBlock(twoBlocks, 2, 'x', 0), 1, 'y', 0);
  tooManyT.Put(16, 1).Put(5, 20);
  SingleSymbolBlock(literalOutOfRange, 1, 510, 0);
  tooManyP.Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 'a').Put(4, 15);
  overfull.Put(16, 1).Put(5, 3).Put(3, 1).Put(3, 1).Put(3, 1).Put(2, 0);  // three codes of one bit
  SingleSymbolBlock(farCopy, 1, 256, 13).Put(12, 0xFFF);                   // 8192 back
  SingleSymbolBlock(longCopy, 1, 509, 0);                                  // 256 bytes
  SingleSymbolBlock(endBlockEarly, 1, 'z', 0).Put(16, 0);
  SingleSymbolBlock(lh6Positions, 2, 256, 15, 5).Put(14, 0).Put(14, 0);   // 16385 back, twice
  // Literal code: symbols 'a' and 'b' of 2 bits each leave half the patterns unused.
  badCode.Put(16, 1).Put(5, 0).Put(5, 4).Put(9, 'c').Put(4, 0).Put(4, 0).Put(2, 3);
  const std::vector<Case> cases = {
      {"empty member", "-lh5-", {}, 0, true, ""},
      {"one byte", "-lh5-", oneByte.Bytes(), 1, true, "A"},
      {"copy from before the start", "-lh5-", windowCopy.Bytes(), 3, true, "   "},
      {"two blocks", "-lh5-", twoBlocks.Bytes(), 3, true, "xxy"},
      {"stops at the original size", "-lh5-", twoBlocks.Bytes(), 2, true, "xx"},
      {"same stream as -lh7-", "-lh7-", twoBlocks.Bytes(), 3, false, ""},
      {"16385 back in -lh6-", "-lh6-", lh6Positions.Bytes(), 6, true, "      "},
      {"too many code-length codes", "-lh5-", tooManyT.Bytes(), 1, false, "bad Huffman table"},
      {"single literal out of range", "-lh5-", literalOutOfRange.Bytes(), 1, false, "bad Huffman table"},
      {"15 position codes in -lh5-", "-lh5-", tooManyP.Bytes(), 1, false, "bad Huffman table"},
      {"over-subscribed code", "-lh5-", overfull.Bytes(), 1, false, "bad Huffman table"},
      {"8192 back in -lh4-", "-lh4-", farCopy.Bytes(), 3, false, "beyond the 4096-byte window"},
      {"8192 back in -lh5-", "-lh5-", farCopy.Bytes(), 3, true, "   "},
      {"copy past the original size", "-lh5-", longCopy.Bytes(), 10, false, "past the original size"},
      {"end block before the end", "-lh5-", endBlockEarly.Bytes(), 2, false, "ends before"},
      {"no data for one byte", "-lh5-", {}, 1, false, "ends before"},
      {"unused code", "-lh5-", badCode.Bytes(), 1, false, "bad Huffman table"},
      {"stored", "-lh0-", Bytes("abc"), 3, true, "abc"},
      {"LArc stored", "-lz4-", Bytes("abc"), 3, true, "abc"},
      {"stored, sizes differ", "-lh0-", Bytes("abc"), 4, false, "stored data of 3 bytes"},
      {"unknown method", "-lh9-", Bytes("abc"), 3, false, "unknown LZH method -lh9-"},
      {"directory entry", "-lhd-", {}, 0, false, "unknown LZH method"},
  };
  EXPECT_FALSE(IsKnownLzhMethod("-lhd-"));
  for (const Case& c : cases) {
    const Decoded d = Decode(c.method, c.packed, c.originalSize);
    ASSERT_EQ(d.ok, c.ok) << c.what << ": " << d.error;
    if (c.ok) {
      EXPECT_EQ(d.data, c.result) << c.what;
    } else {
      EXPECT_NE(d.error.find(c.result), std::string::npos) << c.what << ": " << d.error;
      EXPECT_EQ(d.error.rfind(c.method + ": ", 0) == 0, c.method != "-lh9-" && c.method != "-lhd-" &&
                                                            c.method != "-lh0-")
          << c.what << ": " << d.error;
    }
  }
}

TEST(LzhDecoder, HandBuiltLArcStreams) {
  // -lzs-: flag 1 and a literal, or flag 0, 11 bits of ring position, 4 bits of length - 2.
  Stream lzs;
  lzs.Put(1, 1).Put(8, 'a').Put(1, 0).Put(11, 2048 - 17).Put(4, 1);
  Stream lzsFromWindow;
  lzsFromWindow.Put(1, 0).Put(11, 0).Put(4, 0);
  // -lz5-: a flag byte (low bit first, 1 = literal), two bytes per copy.
  const std::vector<uint8_t> lz5 = {0x01, 'q', 0xEE, 0xF1};             // 'q' at 4078, then 4 from there
  const std::vector<uint8_t> lz5Window = {0x00, 0x0D, 0x0A, 0x80, 0xF0};  // 13 from 13, 3 from 0xF80
  struct Case {
    std::string method;
    std::vector<uint8_t> packed;
    uint64_t originalSize;
    std::string expected;
  };
  std::string window;
  window.append(13, '\x01');
  window.append("   ");
  const std::vector<Case> cases = {
      {"-lzs-", lzs.Bytes(), 4, "aaaa"},
      {"-lzs-", lzsFromWindow.Bytes(), 2, "  "},
      {"-lz5-", lz5, 5, "qqqqq"},
      {"-lz5-", lz5Window, 16, window},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(c.method, c.packed, c.originalSize);
    ASSERT_TRUE(d.ok) << c.method << ": " << d.error;
    EXPECT_EQ(d.data, c.expected) << c.method;
  }
  EXPECT_FALSE(Decode("-lz5-", {0x00, 0x0D}, 3).ok);
  EXPECT_FALSE(Decode("-lzs-", {0x80}, 1).ok);
}

// Cut short anywhere before its last code, a stream fails; nothing crashes.
TEST(LzhDecoder, TruncatedStreamsFail) {
  const std::string data = testkit::Text(20000, 3);
  const auto packed = EncodeLh5(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  for (size_t cut = 0; cut + 2 < packed.size(); cut += 7) {
    const std::vector<uint8_t> part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
    const Decoded d = Decode("-lh5-", part, data.size());
    EXPECT_FALSE(d.ok) << cut;
  }
}

// Noise given to every method ends in an error or in exactly the original size.
TEST(LzhDecoder, NoiseNeverCrashes) {
  for (const char* method : {"-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lzs-", "-lz5-"}) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      const std::string noise = testkit::Noise(seed * 3, seed);
      Decode(method, Bytes(noise), seed * 11);
    }
    EXPECT_TRUE(IsKnownLzhMethod(method));
    EXPECT_TRUE(Decode(method, {}, 0).ok) << method;
    EXPECT_FALSE(Decode(method, {}, 1).ok) << method;
  }
}

}  // namespace
}  // namespace codecs
