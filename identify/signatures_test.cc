#include "identify/signatures.h"

#include <gtest/gtest.h>

#include "platform/console/screen.h"
#include "platform/dos/dos_path.h"
#include "testkit/files.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

struct Answers {
  bool zip, sqz, arc, pak, zoo, lzh;
  int lzhLevel;
};

Answers Ask(const std::string& data) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("F", data);
  return {IsZipArchive("F"), IsSqzArchive("F"), IsArcArchive("F"), IsPakArchive("F"),
          IsZooArchive("F"), IsLzhArchive("F"), LzhMethodLevel("F")};
}

TEST(Signatures, LeadingAndTrailingBytes) {
  std::string pad(40, 'x');
  struct Case {
    std::string data;
    Answers want;
  } cases[] = {
      {"PK\x03\x04" + pad, {true, false, false, false, false, false, 0}},
      {"PK\x05\x06" + pad, {false, false, false, false, false, false, 0}},
      {"MZ" + pad, {false, false, false, false, false, false, 0}},
      {"HLSQZ" + pad, {false, true, false, false, false, false, 0}},
      {"ZOO 2.10 Archive." + pad, {false, false, false, false, true, false, 0}},
      {"xx-lh5-" + pad, {false, false, false, false, false, true, 5}},
      {"xx-lh1-" + pad, {false, false, false, false, false, true, 1}},
      {"xx-lhd-" + pad, {false, false, false, false, false, true, 0}},
      {"xx-lh5x" + pad, {false, false, false, false, false, false, 5}},  // offset 6 not '-'
      {"xx-lz5-" + pad, {false, false, false, false, false, false, 5}},
      {"xx-lzs-" + pad, {false, false, false, false, false, false, 0}},
      {"\x1a\x08" + pad + Bytes({0x1a, 0}), {false, false, true, false, false, false, 0}},
      {"\x1a\x08" + pad + Bytes({0xfe, 0}), {false, false, false, true, false, false, 0}},
      {"\x1a\x08" + pad + "\x1a\x01", {false, false, false, false, false, false, 0}},
      {Bytes({0x1a, 0}), {false, false, true, false, false, false, 0}},
      // XMODEM's padding to a 128-byte block after the end mark: 1A only, at most 127.
      {"\x1a\x08" + pad + Bytes({0x1a, 0}) + std::string(127, '\x1a'), {false, false, true, false, false, false, 0}},
      {"\x1a\x08" + pad + Bytes({0x1a, 0}) + std::string(128, '\x1a'), {false, false, false, false, false, false, 0}},
      {"\x1a\x08" + pad + Bytes({0xfe, 0}) + std::string(90, '\x1a'), {false, false, false, true, false, false, 0}},
      {"\x1a\x08" + pad + Bytes({0x1a, 0}) + "x\x1a\x1a", {false, false, false, false, false, false, 0}},
      {"\x1a\x1a\x1a", {false, false, false, false, false, false, 0}},
      {"PK\x03", {false, false, false, false, false, false, 0}},
  };
  for (auto& c : cases) {
    Answers got = Ask(c.data);
    EXPECT_EQ(got.zip, c.want.zip) << c.data;
    EXPECT_EQ(got.sqz, c.want.sqz) << c.data;
    EXPECT_EQ(got.arc, c.want.arc) << c.data;
    EXPECT_EQ(got.pak, c.want.pak) << c.data;
    EXPECT_EQ(got.zoo, c.want.zoo) << c.data;
    EXPECT_EQ(got.lzh, c.want.lzh) << c.data;
    EXPECT_EQ(got.lzhLevel, c.want.lzhLevel) << c.data;
  }
}

TEST(Signatures, ArjStoredNameAtOffset34) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string head(34, '\0');
  dir.Write("OLD.ARJ", head + std::string("OLD.ARJ\0rest", 12));
  dir.Write("NEW.ARJ", head + std::string("OLD.ARJ\0rest", 12));
  dir.Write("FOO", head + std::string("FOO.ARJ\0rest", 12));
  dir.Write("LOWER.ARJ", head + std::string("lower.arj\0", 10));
  dir.Write("SHORT.ARJ", std::string(20, '\0'));
  std::string dos = dos::CurrentDir() + "\\";
  EXPECT_TRUE(IsArjArchive(dos, "OLD.ARJ"));
  EXPECT_TRUE(IsArjArchive(dos, "old.arj"));
  EXPECT_FALSE(IsArjArchive(dos, "NEW.ARJ"));
  EXPECT_TRUE(IsArjArchive(dos, "FOO"));
  EXPECT_FALSE(IsArjArchive(dos, "LOWER.ARJ"));
  EXPECT_FALSE(IsArjArchive(dos, "SHORT.ARJ"));
  EXPECT_EQ(ReadArjStoredName("FOO"), std::string("FOO.ARJ\0", 8));
  // ARJ 2.50 and later: a 34-byte fixed part, as its header size byte says.
  std::string arj3 = std::string("\x60\xea\x2d\x00\x22", 5) + std::string(33, '\0');
  dir.Write("NEW3.ARJ", arj3 + std::string("NEW3.ARJ\0", 9));
  EXPECT_TRUE(IsArjArchive(dos, "NEW3.ARJ"));
  dir.Write("LONG", head + std::string(40, 'N'));
  EXPECT_EQ(ReadArjStoredName("LONG").size(), 26u);
}

TEST(Signatures, ReadOnlyFilesCannotBeTestedAndSaySo) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  screen::InitForTest();
  dir.Write("RO.ZIP", "PK\x03\x04" + std::string(40, 'x'));
  testkit::MakeReadOnly("RO.ZIP");
  EXPECT_FALSE(IsZipArchive("RO.ZIP"));
  EXPECT_FALSE(IsArcArchive("RO.ZIP"));
  EXPECT_FALSE(IsArjArchive("", "RO.ZIP"));
  EXPECT_EQ(screen::TranscriptForTest(),
            " Erreur d'acc\xC3\xA8s au fichier RO.ZIP\n Erreur d'acc\xC3\xA8s au fichier RO.ZIP\n"
            "File not found...\n");
  EXPECT_TRUE(IsArjArchive("", ""));
}

TEST(Signatures, DigitValue) {
  EXPECT_EQ(DigitValue(""), 0);
  EXPECT_EQ(DigitValue("7"), 7);
  EXPECT_EQ(DigitValue("123"), 123);
  EXPECT_EQ(DigitValue("1d"), 0);
}

}  // namespace
}  // namespace morvel
