#include "codecs/sqz/sqz_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// The whole archive, byte for byte, as the SQZ 1.08 notes lay it out (FORMAT.md), worked
// out by hand: no byte comes from our own reader, checksum or CRC code. The date is the
// notes' example E8 63 1E 19; the CRC-32 of "123456789" is its published check value
// CBF43926; each header sum is the sum of the bytes from the method to the end of the name.
TEST(SqzWriterTest, WritesTheBytesTheFormatNotesDescribe) {
  testkit::ScratchDir dir;
  Member a;
  a.name = "A.TXT";
  a.hostPath = dir.Write("a", "123456789");
  a.dosDateTime = 0x191E63E8;
  a.attributes = 0x20;
  Member b = a;
  b.name = "DOC/B";
  b.hostPath = dir.Write("b", "");
  b.attributes = 0x21;
  std::string archive, error;
  ASSERT_TRUE(BuildSqzArchive({a, b}, &archive, &error)) << error;
  const std::string expected =
      std::string("HLSQZ1") + Bytes({0x00, 0x02}) +
      // size 18 + 5, sum 0x41
      Bytes({0x17, 0x41, 0x00, 0x09, 0, 0, 0, 0x09, 0, 0, 0, 0xE8, 0x63, 0x1E, 0x19, 0x20, 0x26, 0x39, 0xF4, 0xCB}) +
      "A.TXT" + "123456789" +
      // size 18 + 5, sum 0x17, the directory written with a backslash
      Bytes({0x17, 0x17, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x63, 0x1E, 0x19, 0x21, 0, 0, 0, 0}) + "DOC\\B" +
      Bytes({0x00});
  EXPECT_EQ(archive, expected);
}

}  // namespace
}  // namespace codecs
