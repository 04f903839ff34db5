#include "codecs/lzh/lzh_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/lzh/lzh_writer.h"
#include "codecs/member.h"
#include "testkit/hand_made_archives.h"
#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// The fields every level shares, from the method to the level byte.
std::string Common(const std::string& method, uint32_t packed, uint32_t original, uint32_t stamp, int attr,
                   int level) {
  return method + Le(packed, 4) + Le(original, 4) + Le(stamp, 4) + Le(attr, 1) + Le(level, 1);
}

std::string Level0(const std::string& name, const std::string& data, uint16_t crc) {
  std::string body = Common("-lh0-", data.size(), data.size(), 0x1C713D5A, 0x20, 0) + Le(name.size(), 1) + name +
                     Le(crc, 2);
  return Le(body.size(), 1) + Le(0, 1) + body + data;
}

std::string Ext(int type, const std::string& payload, size_t nextSize) {
  return Le(type, 1) + payload + Le(nextSize, 2);
}

std::string Level1(const std::string& name, const std::string& dir, const std::string& data, uint16_t crc) {
  std::string ext = dir.empty() ? "" : Ext(2, dir, 0);
  std::string body = Common("-lh5-", ext.size() + data.size(), 1000, 0x2A2B3C3D, 0x21, 1) + Le(name.size(), 1) +
                     name + Le(crc, 2) + "M" + Le(ext.size(), 2);
  return Le(body.size(), 1) + Le(0, 1) + body + ext + data;
}

std::string Level2(const std::string& name, const std::string& dir, const std::string& data, uint16_t crc) {
  std::string nameExt = Ext(1, name, dir.empty() ? 0 : dir.size() + 3);
  std::string dirExt = dir.empty() ? "" : Ext(2, dir, 0);
  std::string head = Common("-lh6-", data.size(), 77, 700000000, 0x20, 2) + Le(crc, 2) + "U" +
                     Le(nameExt.size(), 2) + nameExt + dirExt;
  return Le(head.size() + 2, 2) + head + data;
}

TEST(LzhHeaderTest, ReadsEveryLevel) {
  std::string archive = Level0("OLD\\ZERO.TXT", "zero", 0x1234) + Level1("ONE.TXT", "DOCS\xFFSUB\xFF", "pk", 0xBEEF) +
                        Level2("two.dat", "a\xFF" "b", "xyz", 0x4242) + std::string(1, '\0');
  std::vector<LzhHeader> headers;
  std::string error;
  ASSERT_TRUE(ReadLzhHeaders(archive, &headers, &error)) << error;
  ASSERT_EQ(headers.size(), 3u);
  struct Expected {
    int level;
    const char* method;
    const char* path;
    uint32_t packed, original;
    uint16_t crc;
    uint32_t stamp;
    uint8_t attributes;
    const char* data;
  } expected[] = {
      {0, "-lh0-", "OLD/ZERO.TXT", 4, 4, 0x1234, 0x1C713D5A, 0x20, "zero"},
      {1, "-lh5-", "DOCS/SUB/ONE.TXT", 2, 1000, 0xBEEF, 0x2A2B3C3D, 0x21, "pk"},
      {2, "-lh6-", "a/b/two.dat", 3, 77, 0x4242, 700000000, 0, "xyz"},
  };
  for (size_t i = 0; i < 3; ++i) {
    const LzhHeader& h = headers[i];
    const Expected& e = expected[i];
    EXPECT_EQ(h.level, e.level) << i;
    EXPECT_EQ(h.method, e.method) << i;
    EXPECT_EQ(h.path, e.path) << i;
    EXPECT_EQ(h.packedSize, e.packed) << i;
    EXPECT_EQ(h.originalSize, e.original) << i;
    EXPECT_EQ(h.crc, e.crc) << i;
    EXPECT_EQ(h.stamp, e.stamp) << i;
    if (h.level < 2) {
      EXPECT_EQ(h.attributes, e.attributes) << i;
    }
    EXPECT_EQ(archive.substr(h.dataOffset, h.packedSize), e.data) << i;
  }
}

TEST(LzhHeaderTest, ReadsWhatOurWriterWrites) {
  testkit::ScratchDir dir;
  Member d, f;
  d.name = "SUB";
  d.isDirectory = true;
  d.attributes = 0x10;
  d.dosDateTime = 0x1C713D5A;
  f.name = "SUB/A.TXT";
  f.hostPath = dir.Write("a", "123456789");
  f.dosDateTime = 0x1C713D5A;
  std::string archive, error;
  ASSERT_TRUE(WriteLzhArchive(dir.Path("X.LZH"), {d, f}, &error)) << error;
  ASSERT_TRUE(ReadWholeFile(dir.Path("X.LZH"), &archive, &error)) << error;
  std::vector<LzhHeader> headers;
  ASSERT_TRUE(ReadLzhHeaders(archive, &headers, &error)) << error;
  ASSERT_EQ(headers.size(), 2u);
  // The writer puts a file first (so the first method tells how it was packed).
  EXPECT_EQ(headers[0].path, "SUB/A.TXT");
  EXPECT_EQ(headers[0].originalSize, 9u);
  EXPECT_EQ(headers[0].crc, 0xBB3D);  // the published CRC-16/ARC of "123456789"
  EXPECT_EQ(headers[0].stamp, 0x1C713D5Au);
  EXPECT_EQ(headers[1].method, "-lhd-");
  EXPECT_EQ(headers[1].path, "SUB");
  EXPECT_EQ(headers[1].dataOffset + headers[1].packedSize, archive.size() - 1);
}

TEST(LzhHeaderTest, RefusesWhatItCannotRead) {
  std::string error;
  std::vector<LzhHeader> headers;
  std::string level4 = Level0("A", "data", 0);
  level4[20] = 4;
  EXPECT_FALSE(ReadLzhHeaders(level4, &headers, &error));
  EXPECT_EQ(error, "LZH header of level 4 at offset 0");
  std::string level3 = testkit::StoredLzhLevel3({{"A", "data"}});
  EXPECT_FALSE(ReadLzhHeaders(level3.substr(0, 30), &headers, &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
  std::string longName = Level0("NAME.TXT", "", 0);
  longName[21] = static_cast<char>(200);
  EXPECT_FALSE(ReadLzhHeaders(longName, &headers, &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

// Level 3 (OS/2 LHA): four-byte sizes, the header's size at 24, name and directory in
// extended headers.
TEST(LzhHeaderTest, ReadsLevel3) {
  std::string archive = testkit::StoredLzhLevel3({{"DOCS/SUB/A.TXT", "123456789"}, {"B.TXT", "b"}}), error;
  std::vector<LzhHeader> headers;
  ASSERT_TRUE(ReadLzhHeaders(archive, &headers, &error)) << error;
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0].level, 3);
  EXPECT_EQ(headers[0].path, "DOCS/SUB/A.TXT");
  EXPECT_EQ(headers[0].crc, 0xBB3D);
  EXPECT_EQ(archive.substr(headers[0].dataOffset, headers[0].packedSize), "123456789");
  EXPECT_EQ(headers[1].path, "B.TXT");
  EXPECT_EQ(headers[1].dataOffset + headers[1].packedSize, archive.size() - 1);
}

TEST(LzhHeaderTest, UnpackedPaths) {
  const std::pair<std::string, std::string> cases[] = {
      {"/tmp/a.txt", "tmp/a.txt"},
      {"/Mounted Volume/sub/a.txt", "Mounted Volume/sub/a.txt"},
      {"../a.txt", "a.txt"},
      {"x/y/../../z/a.txt", "z/a.txt"},
      {"a\\..\\..\\b.txt", "b.txt"},
      {std::string("meta.txt\0This is a comment on the file.", 39), "meta.txt"},
      {"/tmp/\x1b]2;bad\a", "tmp/_]2;bad_"},
      {"C:\\DOS\\A.TXT", "DOS/A.TXT"},
      {"./a/./b", "a/b"},
      {"..", ""},
      {"/", ""},
  };
  for (auto& [stored, unpacked] : cases) EXPECT_EQ(LzhUnpackedPath(stored), unpacked) << stored;
}

}  // namespace
}  // namespace codecs
