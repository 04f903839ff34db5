// The streaming decoders of the methods our writers use (LZH -lh5- and -lh0-, ZOO's -lh5-
// and stored, ARC's stored, packed, crunched and squashed, SQZ's stored): input cut into
// pieces at every boundary gives the bytes of the input whole, and a damaged stream fails
// with the text the input whole gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codecs/arc/arc_member_decoder.h"
#include "codecs/arc/arc_member_encoder.h"
#include "codecs/crc.h"
#include "codecs/lzh/lh5_encoder.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/sqz/sqz_reader.h"
#include "codecs/zoo/zoo_reader.h"
#include "testkit/cut_source.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

struct Outcome {
  bool ok = false;
  std::string data;
  std::string error;
};

// One method's decoder: packed bytes from the source, the original bytes to the sink.
using Decoder = std::function<bool(ByteSource& in, const ByteSink& out, std::string* error)>;

struct Case {
  std::string name;
  std::string packed;
  Decoder decode;
};

Outcome DecodeWith(const Case& c, ByteSource& in) {
  Outcome o;
  o.ok = c.decode(in, [&](const uint8_t* d, size_t n) { o.data.append(reinterpret_cast<const char*>(d), n); },
                  &o.error);
  return o;
}

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

Case Lzh(const std::string& name, const std::string& method, const std::string& packed, size_t originalSize) {
  return {name, packed, [=](ByteSource& in, const ByteSink& out, std::string* error) {
            return DecodeLzhStream(method, in, packed.size(), originalSize, out, error);
          }};
}

Case Arc(const std::string& name, const std::string& original, uint8_t method) {
  const EncodedMember m = EncodeArcMember(original, method);
  const uint16_t crc = Crc16(U(original), original.size());
  return {name, m.bytes, [=](ByteSource& in, const ByteSink& out, std::string* error) {
            return DecodeArcStream(in, m.bytes.size(), method, original.size(), crc, out, error);
          }};
}

Case Zoo(const std::string& name, const std::string& original, uint8_t method, const std::string& packed) {
  ZooEntry e;
  e.member.name = "MEMBER.TXT";
  e.member.method = method;
  e.member.originalSize = static_cast<uint32_t>(original.size());
  e.path = e.member.name;
  e.storedSize = static_cast<uint32_t>(packed.size());
  e.crc = Crc16(U(original), original.size());
  return {name, packed,
          [=](ByteSource& in, const ByteSink& out, std::string* error) { return DecodeZooData(in, e, out, error); }};
}

Case Sqz(const std::string& name, const std::string& original) {
  SqzEntry e;
  e.member.name = "MEMBER.TXT";
  e.compressedSize = e.originalSize = static_cast<uint32_t>(original.size());
  e.crc32 = Crc32(U(original), original.size());
  return {name, original,
          [=](ByteSource& in, const ByteSink& out, std::string* error) { return ReadSqzMember(in, e, out, error); }};
}

std::string Lh5(const std::string& original) {
  const std::vector<uint8_t> packed = EncodeLh5(U(original), original.size());
  return std::string(packed.begin(), packed.end());
}

// Text with runs (for the run-length packing) and a stretch of noise.
std::string Original() {
  return testkit::Text(700, 3) + std::string(40, 'x') + "\x90\x90" + testkit::Noise(300, 5) + testkit::Text(500, 9);
}

std::vector<Case> Cases(const std::string& original) {
  const std::string lh5 = Lh5(original);
  return {
      Lzh("lh5", "-lh5-", lh5, original.size()),
      Lzh("lh0", "-lh0-", original, original.size()),
      Zoo("zoo lh5", original, 2, lh5),
      Zoo("zoo stored", original, 0, original),
      Arc("arc stored", original, kArcStored),
      Arc("arc packed", original, kArcPacked),
      Arc("arc crunched", original, kArcCrunched),
      Arc("arc squashed", original, kArcSquashed),
      Sqz("sqz stored", original),
  };
}

TEST(StreamDecoders, PiecesCutAtEveryBoundaryGiveTheWholeOutput) {
  const std::string original = Original();
  for (const Case& c : Cases(original)) {
    testkit::CutSource whole(c.packed, {});
    const Outcome expected = DecodeWith(c, whole);
    ASSERT_TRUE(expected.ok) << c.name << ": " << expected.error;
    ASSERT_EQ(expected.data, original) << c.name;
    for (size_t cut = 1; cut < c.packed.size(); ++cut) {
      testkit::CutSource two(c.packed, {cut});
      const Outcome o = DecodeWith(c, two);
      ASSERT_TRUE(o.ok) << c.name << " cut at " << cut << ": " << o.error;
      ASSERT_EQ(o.data, original) << c.name << " cut at " << cut;
    }
    for (size_t piece : {1, 2, 3, 7, 13}) {
      testkit::CutSource pieces = testkit::CutSource::Every(c.packed, piece);
      const Outcome o = DecodeWith(c, pieces);
      ASSERT_TRUE(o.ok) << c.name << " in pieces of " << piece << ": " << o.error;
      ASSERT_EQ(o.data, original) << c.name << " in pieces of " << piece;
    }
  }
}

// A member longer than the output's span and window, so that the window slides many times.
TEST(StreamDecoders, AMemberOfManyWindowsComesOutWhole) {
  const std::string original = testkit::Text(300000, 11) + testkit::Noise(70000, 2) + testkit::Text(200000, 4);
  for (const Case& c : Cases(original)) {
    testkit::CutSource pieces = testkit::CutSource::Every(c.packed, 4093);
    const Outcome o = DecodeWith(c, pieces);
    ASSERT_TRUE(o.ok) << c.name << ": " << o.error;
    EXPECT_TRUE(o.data == original) << c.name;
  }
}

// Cut short, a byte changed, or a byte too many: in one piece or in pieces of one byte,
// the same failure and the same text.
TEST(StreamDecoders, ADamagedStreamFailsAsTheWholeInputDoes) {
  const std::string original = Original();
  int failed = 0;
  for (const Case& c : Cases(original)) {
    std::vector<std::string> damaged = {c.packed.substr(0, c.packed.size() / 2), c.packed.substr(0, 1), ""};
    std::string flipped = c.packed;
    flipped[flipped.size() / 3] ^= 0x5A;
    damaged.push_back(flipped);
    damaged.push_back(c.packed + "!");
    for (const std::string& bytes : damaged) {
      Case d = c;
      d.packed = bytes;
      testkit::CutSource whole(bytes, {});
      testkit::CutSource pieces = testkit::CutSource::Every(bytes, 1);
      const Outcome w = DecodeWith(d, whole);
      const Outcome p = DecodeWith(d, pieces);
      EXPECT_EQ(p.ok, w.ok) << c.name;
      EXPECT_EQ(p.error, w.error) << c.name;
      if (!w.ok) {
        ++failed;
        EXPECT_FALSE(w.error.empty()) << c.name;
      }
    }
  }
  EXPECT_GE(failed, 9 * 3);  // at least the two cut short and the empty one of every method
}

}  // namespace
}  // namespace codecs
