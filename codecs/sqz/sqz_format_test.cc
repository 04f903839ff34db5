#include "codecs/crc.h"
#include "codecs/sqz/sqz_format.h"

#include <gtest/gtest.h>

namespace codecs {
namespace {

using Bytes = std::string;

Bytes B(std::initializer_list<int> bytes) {
  Bytes s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A member block built by hand from the layout of the SQZ 1.08 technical notes: size byte,
// sum of the header bytes, method, sizes, date E8 63 1E 19 (1992-08-30 12:31:16, the notes
// own example, whose seconds field holds 8, so 16 seconds), attributes, CRC-32, name.
Bytes HandMadeMember(const Bytes& name, const Bytes& data, int method = 0) {
  uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  uint32_t n = static_cast<uint32_t>(data.size());
  Bytes header = B({method, int(n & 255), int(n >> 8 & 255), 0, 0, int(n & 255), int(n >> 8 & 255), 0, 0,
                    0xE8, 0x63, 0x1E, 0x19, 0x20,
                    int(crc & 255), int(crc >> 8 & 255), int(crc >> 16 & 255), int(crc >> 24)}) + name;
  unsigned sum = 0;
  for (char c : header) sum += static_cast<uint8_t>(c);
  return B({int(header.size()), int(sum & 255)}) + header + data;
}

const Bytes kArchiveHeader = Bytes("HLSQZ1") + B({0, 2});

TEST(SqzFormatTest, ReadsTheDocumentedLayout) {
  Bytes comment = B({1, 9, 0}) + B({2, 0, 0, 0, 0, 0, 0}) + "hi";  // block 1: length word, then data
  Bytes envelope = B({3, 2, 0, 0xAA, 0xBB});
  Bytes archive = kArchiveHeader + comment + HandMadeMember("README.TXT", "hello\r\n") + envelope +
                  HandMadeMember("DOC\\PART1.TXT", "") + B({0});
  std::vector<SqzEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseSqzArchive(archive, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].member.name, "README.TXT");
  EXPECT_EQ(entries[0].member.dosDateTime, 0x191E63E8u);
  EXPECT_EQ(entries[0].member.attributes, 0x20);
  EXPECT_EQ(entries[0].originalSize, 7u);
  EXPECT_EQ(archive.substr(entries[0].dataOffset, 7), "hello\r\n");
  EXPECT_EQ(entries[1].member.name, "DOC/PART1.TXT");
  EXPECT_EQ(entries[1].originalSize, 0u);
}

TEST(SqzFormatTest, WritesTheDocumentedLayout) {
  EXPECT_EQ(SqzArchiveHeader(), kArchiveHeader);
  SqzEntry e;
  e.member.dosDateTime = 0x191E63E8;
  e.member.attributes = 0x20;
  e.compressedSize = e.originalSize = 7;
  e.crc32 = Crc32(reinterpret_cast<const uint8_t*>("hello\r\n"), 7);
  EXPECT_EQ(SqzFileHeader(e, "README.TXT") + "hello\r\n", HandMadeMember("README.TXT", "hello\r\n"));
}

TEST(SqzFormatTest, TellsWhatIsWrongAndWhere) {
  Bytes good = kArchiveHeader + HandMadeMember("A.TXT", "abc") + B({0});
  Bytes badSum = good;
  badSum[9] ^= 1;
  Bytes encrypted = good;
  encrypted[7] |= 0x08;
  const struct { Bytes archive; const char* error; } kCases[] = {
      {"", "no HLSQZ signature"},
      {"HLSQY1\0\2", "no HLSQZ signature"},
      {encrypted, "encrypted"},
      {kArchiveHeader + B({2, 4, 0, 1, 2, 3, 4}) + B({0}), "password-protected"},
      {badSum, "checksum mismatch at offset 8"},
      {good.substr(0, 20), "file header truncated at offset 8"},
      {good.substr(0, good.size() - 2), "member \"A.TXT\" truncated"},
      {good.substr(0, good.size() - 1), "truncated before the end marker"},
      {kArchiveHeader + B({1, 50, 0, 1}), "block truncated at offset 8"},
      {kArchiveHeader + HandMadeMember(B({'A', 0, 'B'}), "") + B({0}), "NUL"},
  };
  for (const auto& c : kCases) {
    std::vector<SqzEntry> entries;
    std::string error;
    EXPECT_FALSE(ParseSqzArchive(c.archive, &entries, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(SqzFormatTest, ReadsUnixTimesWhenTheFlagSaysSo) {
  setenv("TZ", "UTC", 1);
  tzset();
  Bytes archive = kArchiveHeader + HandMadeMember("A", "") + B({0});
  archive[7] = 0;  // times are seconds since 1970
  std::vector<SqzEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseSqzArchive(archive, &entries, &error)) << error;
  // 0x191E63E8 seconds after 1970 is 1983-05-10 13:40:56 UTC.
  EXPECT_EQ(entries[0].member.dosDateTime, uint32_t((3 << 9 | 5 << 5 | 10) << 16 | (13 << 11 | 40 << 5 | 28)));
}

TEST(SqzFormatTest, ConvertsDosTimesToLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(HostTimeFromDos(0x191E63E8), 715177876);  // 1992-08-30 12:31:16
  EXPECT_EQ(DosFromHostTime(715177876), 0x191E63E8u);
  EXPECT_EQ(HostTimeFromDos(0x00000000), -1);  // month 0
}

}  // namespace
}  // namespace codecs
