#include "codecs/arc/arc_member_decoder.h"

#include <gtest/gtest.h>

#include "codecs/arc/arc_member_encoder.h"
#include "codecs/arc/lzw_expander.h"
#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "testkit/files.h"
#include "testkit/samples_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

// Archives made by PAK 2.51, one per method; see SAMPLES.md.
struct FirstMember {
  int method = 0;
  std::string packed;
  uint32_t originalSize = 0;
  uint16_t crc16 = 0;
};

#define SKIP_WITHOUT_SAMPLES() \
  if (testkit::SamplesDir("arc").empty()) GTEST_SKIP() << "no -DMORVEL_SAMPLES directory (SAMPLES.md)"

FirstMember ReadFirstMember(const std::string& name) {
  std::string archive = testkit::FileContents(testkit::SamplesDir("arc") + "/" + name);
  FirstMember m;
  if (archive.size() < 29 || archive[0] != 0x1A) return m;
  m.method = static_cast<uint8_t>(archive[1]);
  m.packed = archive.substr(29, GetLe(archive, 15, 4));
  m.crc16 = static_cast<uint16_t>(GetLe(archive, 23, 2));
  m.originalSize = GetLe(archive, 25, 4);
  return m;
}

// The decoded bytes, or the error; the CRC given is that of the bytes expected.
std::string Decode(int method, const std::string& packed, size_t size, const std::string& want) {
  std::string out, error;
  uint16_t crc = Crc16(reinterpret_cast<const uint8_t*>(want.data()), want.size());
  bool good = DecodeArcMember(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), method, size, crc,
                              &out, &error);
  return good ? out : "error: " + error;
}

TEST(ArcMemberDecoder, DecodesWhatPakWroteWithAGoodCrc) {
  SKIP_WITHOUT_SAMPLES();
  std::string first;
  for (const char* name : {"license_crushed.pak", "license_distilled.pak"}) {
    FirstMember m = ReadFirstMember(name);
    ASSERT_FALSE(m.packed.empty()) << name;
    std::string out, error;
    ASSERT_TRUE(DecodeArcMember(reinterpret_cast<const uint8_t*>(m.packed.data()), m.packed.size(), m.method,
                                m.originalSize, m.crc16, &out, &error))
        << name << ": " << error;
    EXPECT_EQ(out.size(), m.originalSize);
    EXPECT_EQ(out.find("Apache License"), 33u);
    if (first.empty()) first = out;
    EXPECT_EQ(out, first);
  }
  EXPECT_EQ(ReadFirstMember("license_crushed.pak").method, kPakCrushed);
  EXPECT_EQ(ReadFirstMember("license_distilled.pak").method, kPakDistilled);
}

TEST(ArcMemberDecoder, RefusesOtherMethodsAndABadCrc) {
  SKIP_WITHOUT_SAMPLES();
  FirstMember m = ReadFirstMember("license_distilled.pak");
  std::string out, error;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(m.packed.data());
  EXPECT_FALSE(DecodeArcMember(p, m.packed.size(), m.method, m.originalSize, m.crc16 ^ 1, &out, &error));
  EXPECT_EQ(error, "CRC-16 mismatch, the data is damaged");
  EXPECT_FALSE(DecodeArcMember(p, m.packed.size(), 4, m.originalSize, m.crc16, &out, &error));
  EXPECT_EQ(error, "compression method 4 is not decoded here");
}

// What our ARC writer stores in each of its methods comes back: runs, escaped 0x90
// bytes, text long enough to fill the 12- and 13-bit tables and clear them.
TEST(ArcMemberDecoder, DecodesEveryMethodOurWriterChooses) {
  std::string runs = std::string(1000, 'a') + "\x90\x90\x90" "b\x90" + std::string(300, '\x90') + "cc";
  std::string big = testkit::Text(400000, 3) + testkit::Noise(70000, 4);
  for (const std::string& data : {std::string(), std::string("x"), runs, big}) {
    for (uint8_t method : {kArcStored, kArcPacked, kArcCrunched, kArcSquashed}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", " + std::to_string(data.size()) + " bytes");
      EncodedMember m = EncodeArcMember(data, method);
      EXPECT_EQ(Decode(method, m.bytes, data.size(), data), data);
    }
  }
}

TEST(ArcMemberDecoder, DamagedLzwDataFails) {
  std::string data = testkit::Text(20000, 5);
  EncodedMember m = EncodeArcMember(data, kArcSquashed);
  m.bytes[m.bytes.size() / 2] ^= 0x55;
  EXPECT_EQ(Decode(kArcSquashed, m.bytes, data.size(), data).substr(0, 7), "error: ");
  m = EncodeArcMember(data, kArcCrunched);
  m.bytes[0] = 13;
  EXPECT_EQ(Decode(kArcCrunched, m.bytes, data.size(), data), "error: crunched data without its 12-bit mark");
}

// Found by lzw_expander_fuzz: after a clear, codes that make two entries lead through each
// other end in an error, not a chain followed without end; no output is allowed no byte.
TEST(ArcMemberDecoder, LzwCodesThatLoopOrOverrunFail) {
  const std::string loop(
      "\x20\x20\x20\x20\x00\x00\x00\x41\x01\x01\x01\x7e\x20\x20\x20\x20\x00\x00\x00\x41\x01\x01\x01\x20"
      "\x20\x00\x00\x00\x00\x00\x00\x00\x00\x41\x01\x01\x01\x20\x20\x20\x20\x20\x42\x42\x42\x42\x42\x42"
      "\x42\x08\x42\x20\x20\x01\x01\x01\x85",
      57);
  std::string out, error;
  EXPECT_FALSE(LzwExpand(reinterpret_cast<const uint8_t*>(loop.data()), loop.size(), 12, 8192, &out, &error));
  EXPECT_NE(error.find("leads round in a loop"), std::string::npos) << error;
  out.clear();
  error.clear();
  EXPECT_FALSE(LzwExpand(reinterpret_cast<const uint8_t*>("A\0"), 2, 12, 0, &out, &error));
  EXPECT_EQ(out, "");
  EXPECT_EQ(error, "LZW data runs past the original size");
}

// Bits least significant first, as both methods read them.
class Bits {
 public:
  Bits& Put(uint32_t value, int n) {
    for (int i = 0; i < n; ++i, ++used_) {
      if (used_ % 8 == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | 1 << (used_ % 8));
    }
    return *this;
  }
  Bits& Byte(uint8_t b) { return Put(0, 1).Put(b, 8); }  // crushed, with the prefix bit
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t used_ = 0;
};

struct StreamCase {
  const char* what;
  std::string packed;
  size_t size;
  std::string want;  // the bytes, or "error: " and the text
};

TEST(ArcMemberDecoder, CrushedHandBuiltStreams) {
  const StreamCase kCases[] = {
      {"empty member", "", 0, ""},
      {"one byte", Bits().Byte('A').bytes(), 1, "A"},
      {"a string made of two bytes", Bits().Byte('A').Byte('B').Put(1, 1).Put(1, 1).bytes(), 4, "ABAB"},
      {"the string being made (KwKwK)", Bits().Byte('A').Put(1, 1).Put(1, 1).bytes(), 3, "AAA"},
      {"a run after the LZW", Bits().Byte('x').Byte(0x90).Byte(5).bytes(), 5, "xxxxx"},
      {"an escaped 0x90 does not become the byte to repeat",
       Bits().Byte('x').Byte(0x90).Byte(0).Byte(0x90).Byte(3).bytes(), 4, "x\x90xx"},
      {"the end code before the size", Bits().Byte('A').Put(1, 1).Put(0, 1).bytes(), 2,
       "error: the compressed data ends before the member's size"},
      {"a code not yet in the table", Bits().Put(1, 1).Put(1, 1).bytes(), 1,
       "error: damaged compressed data (a code not yet in the table)"},
      {"a run before any byte", Bits().Byte(0x90).Byte(5).bytes(), 4,
       "error: damaged compressed data (a run before any byte)"},
      {"cut short", Bits().Byte('A').bytes().substr(0, 1), 1, "error: the compressed data ends early"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Decode(kPakCrushed, c.packed, c.size, c.want), c.want) << c.what;
}

// A distilled header and tree: 'A' is 0, the end symbol 10, a copy of 3 bytes 11.
Bits DistilledTree(uint32_t count = 4) {
  Bits b;
  b.Put(count, 16).Put(10, 8);
  return b.Put(256 + count, 10).Put(257 + count, 10).Put('A' + count, 10).Put(0, 10);
}

TEST(ArcMemberDecoder, DistilledHandBuiltStreams) {
  const StreamCase kCases[] = {
      {"empty member", "", 0, ""},
      {"one byte", DistilledTree().Put(0, 1).bytes(), 1, "A"},
      // At output position 1 a distance has no low bits: symbol 0 (000) is distance 1.
      {"a copy", DistilledTree().Put(0, 1).Put(3, 2).Put(0, 3).bytes(), 4, "AAAA"},
      // From position 4 on, one low bit follows the distance symbol (here 1: distance 2),
      // then a last 'A'.
      {"a copy with a low bit",
       DistilledTree().Put(0, 1).Put(3, 2).Put(0, 3).Put(3, 2).Put(0, 3).Put(1, 1).Put(0, 1).bytes(), 8, "AAAAAAAA"},
      {"a copy from before the start reads spaces", DistilledTree().Put(3, 2).Put(0, 3).bytes(), 3, "   "},
      {"the end symbol before the size", DistilledTree().Put(0, 1).Put(1, 2).bytes(), 2,
       "error: the compressed data ends before the member's size"},
      {"cut short", DistilledTree().bytes().substr(0, 5), 1, "error: the compressed data ends early"},
      {"no header", "\x04", 1, "error: the compressed data ends early"},
      {"a tree of one node", Bits().Put(1, 16).Put(10, 8).Put(0, 10).bytes(), 1,
       "error: damaged compressed data (a tree of 1 nodes)"},
      {"a tree too large", Bits().Put(0x275, 16).Put(10, 8).bytes(), 1,
       "error: damaged compressed data (a tree of 629 nodes)"},
      {"nodes of no bits", Bits().Put(4, 16).Put(0, 8).bytes(), 1,
       "error: damaged compressed data (tree nodes of 0 bits)"},
      {"a branch naming the last node", Bits().Put(4, 16).Put(10, 8).Put(3, 10).Put(3, 10).Put(3, 10).Put(3, 10).bytes(), 1,
       "error: damaged compressed data (a broken tree)"},
      {"a tree that loops", Bits().Put(4, 16).Put(10, 8).Put(0, 10).Put(0, 10).Put(0, 10).Put(0, 10).bytes(), 1,
       "error: damaged compressed data (a broken tree)"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Decode(kPakDistilled, c.packed, c.size, c.want), c.want) << c.what;
}

TEST(ArcMemberDecoder, SurvivesCutsAndBitFlipsOfRealMembers) {
  SKIP_WITHOUT_SAMPLES();
  for (const char* name : {"license_crushed.pak", "license_distilled.pak"}) {
    FirstMember m = ReadFirstMember(name);
    for (size_t cut = 0; cut < m.packed.size(); cut += 11) {
      std::string out, error;
      EXPECT_FALSE(DecodeArcMember(reinterpret_cast<const uint8_t*>(m.packed.data()), cut, m.method, m.originalSize,
                                   m.crc16, &out, &error))
          << name << " cut at " << cut;
      EXPECT_LE(out.size(), m.originalSize);
    }
    for (size_t at = 0; at < m.packed.size(); at += 7) {
      std::string damaged = m.packed, out, error;
      damaged[at] ^= static_cast<char>(1 << (at % 8));
      if (!DecodeArcMember(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), m.method,
                           m.originalSize, m.crc16, &out, &error)) {
        EXPECT_FALSE(error.empty());
      }
      EXPECT_LE(out.size(), m.originalSize);
    }
  }
}

}  // namespace
}  // namespace codecs
