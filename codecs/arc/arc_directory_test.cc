#include "codecs/arc/arc_directory.h"

#include <gtest/gtest.h>

#include <sstream>

#include "codecs/arc/arc_writer.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/reference_crc.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

bool ReadArcDirectory(const std::string& bytes, std::vector<ArcEntry>* entries) {
  std::istringstream in(bytes);
  return codecs::ReadArcDirectory(in, entries);
}

using testkit::FileContents;
using testkit::Text;
using testkit::Noise;
using testkit::ScratchDir;

// An archive of our writer: a text (crunched or squashed) and noise (stored).
std::string TwoMembers(const ScratchDir& dir) {
  std::vector<Member> members = {
      {"README.TXT", dir.Write("a", Text(3000, 1)), 0x5A2B4C3D},
      {"PROG.EXE", dir.Write("b", Noise(900, 2)), 0x5A2B4C40}};
  std::string archive, error;
  EXPECT_TRUE(BuildArcArchive(members, {}, &archive, &error)) << error;
  return archive;
}

TEST(ArcDirectory, HeadersOfOurWriterAndOfArcItself) {
  ScratchDir dir;
  std::vector<ArcEntry> entries;
  ASSERT_TRUE(ReadArcDirectory(TwoMembers(dir), &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].storedName, "README.TXT");
  EXPECT_EQ(entries[0].originalSize, 3000u);
  EXPECT_EQ(entries[0].dosDateTime, 0x5A2B4C3Du);
  EXPECT_EQ(entries[0].crc16, testkit::ReferenceCrc16(Text(3000, 1)));
  EXPECT_EQ(entries[1].storedName, "PROG.EXE");
  EXPECT_EQ(entries[1].method, 2);  // noise is stored
  EXPECT_TRUE(IsPlainArc(entries));

  // The real ARC archiver, where it is installed: whatever methods it chose.
  dir.Write("LETTER.TXT", Text(20000, 3));
  dir.Write("DATA.BIN", Noise(5000, 4));
  testkit::Result made = testkit::RunProgram({"arc", "a", "REAL.ARC", "LETTER.TXT", "DATA.BIN"}, dir.path);
  if (made.exitCode != 0) GTEST_SKIP() << "no ARC archiver here";
  ASSERT_TRUE(ReadArcDirectory(FileContents(dir.Path("REAL.ARC")), &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].storedName, "DATA.BIN");  // ARC keeps its members sorted
  EXPECT_EQ(entries[0].originalSize, 5000u);
  EXPECT_EQ(entries[1].storedName, "LETTER.TXT");
  EXPECT_GT(entries[1].method, 2);  // text is compressed
  EXPECT_TRUE(IsPlainArc(entries));
}

TEST(ArcDirectory, WhatIsNotAPlainArchive) {
  ScratchDir dir;
  const std::string good = TwoMembers(dir);
  std::vector<ArcEntry> entries;
  // Archives whose headers do not lead to a final end mark.
  for (const std::string& bytes : {good.substr(0, good.size() - 5), good + std::string("\x1A\x1A\x00", 3),
                                   good + std::string(128, '\x1A'), "MZ" + good,
                                   good.substr(0, good.size() - 2), std::string("\x1A")})
    EXPECT_FALSE(ReadArcDirectory(bytes, &entries));
  // The padding of a transfer in 128-byte blocks.
  EXPECT_TRUE(ReadArcDirectory(good + std::string(127, '\x1A'), &entries));
  // PAK's trailer: remarks and the closing FE 00 are plain, a path record is not.
  const std::string remark = std::string("\xFE\x01\x00\x00\x03\x00\x00\x00", 8) + "Hi!";
  const std::string path = std::string("\xFE\x02\x01\x00\x04\x00\x00\x00", 8) + "DOCS";
  const std::string end("\xFE\x00", 2);
  EXPECT_TRUE(ReadArcDirectory(good + end, &entries));
  EXPECT_TRUE(ReadArcDirectory(good + remark + end, &entries));
  EXPECT_FALSE(ReadArcDirectory(good + path + end, &entries));
  EXPECT_FALSE(ReadArcDirectory(good + remark, &entries));
  EXPECT_TRUE(ReadArcDirectory(good + end + "\x1A", &entries));
  EXPECT_FALSE(ReadArcDirectory(good + end + std::string(1, '\0'), &entries));
  EXPECT_FALSE(ReadArcDirectory(good + remark.substr(0, 9) + end, &entries));
  // Headers that read, with a member that no plain ARC unpacker restores alike.
  auto patched = [&](size_t at, const std::string& with) {
    std::string bytes = good;
    bytes.replace(at, with.size(), with);
    EXPECT_TRUE(ReadArcDirectory(bytes, &entries));
    return IsPlainArc(entries);
  };
  EXPECT_FALSE(patched(1, "\x0A"));                  // PAK's crushing
  EXPECT_FALSE(patched(2, std::string("readme.t\0", 9)));  // lower case
  EXPECT_FALSE(patched(2, std::string("../EVIL\0", 8)));
  EXPECT_FALSE(patched(2, std::string("R\x82SUM\xC9.TXT\0", 11)));  // code page letters
  EXPECT_FALSE(patched(2, std::string("PROG.EXE\0\0\0", 11)));        // the same name twice
  EXPECT_FALSE(patched(2, std::string("NUL\0", 4)));
}

}  // namespace
}  // namespace codecs
