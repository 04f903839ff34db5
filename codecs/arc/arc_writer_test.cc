#include "codecs/arc/arc_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "codecs/arc/arc_member_encoder.h"
#include "codecs/arc/lzw_compressor.h"
#include "codecs/arc/rle90.h"
#include "testkit/files.h"
#include "testkit/independent_readers.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::FileContents;
using testkit::ListDir;
using testkit::Text;
using testkit::Noise;
using testkit::ScratchDir;

class ArcWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // Host files for the members; the archive is built from them.
  std::vector<Member> Members(const std::vector<testkit::ExpectedMember>& expected) {
    std::vector<Member> members;
    for (const testkit::ExpectedMember& e : expected) {
      Member m;
      m.name = e.storedName;
      m.hostPath = dir_.Write("host-" + e.storedName, e.data);
      m.dosDateTime = e.dosDateTime;
      members.push_back(m);
    }
    return members;
  }

  void ExpectIndependentReadersAgree(const std::string& archive,
                                     const std::vector<testkit::ExpectedMember>& expected) {
    static int run = 0;
    ++run;
    EXPECT_EQ(testkit::CheckWithNomarch(archive, expected, dir_.Sub("nomarch" + std::to_string(run))), "");
    EXPECT_EQ(testkit::CheckWithUnar(archive, expected, dir_.Sub("unar" + std::to_string(run))), "");
    EXPECT_EQ(testkit::CheckWithLsar(archive, expected), "");
  }

  ScratchDir dir_;
};

// Inputs at the edges: sizes around 64 KiB, long runs, the escape byte 0x90, text, noise.
std::vector<testkit::ExpectedMember> EdgeCaseMembers() {
  std::string escapes;
  for (int i = 0; i < 3000; ++i) escapes += std::string(i % 7 + 1, '\x90') + std::string(i % 5, 'q');
  std::string allBytes;
  for (int run = 1; run < 300; run += 37)
    for (int b = 0; b < 256; ++b) allBytes += std::string(run % 260, static_cast<char>(b));
  // Text comes first: unar only recognises an archive whose first member did not grow.
  return {
      {"TEXT.TXT", Text(1 << 20), DosStamp(1994, 6, 30, 23, 59, 58)},
      {"EMPTY", "", DosStamp(1980, 1, 1, 0, 0, 0)},
      {"ONE.BIN", "x", DosStamp(2107, 12, 31, 23, 59, 58)},
      {"K64M1.BIN", Noise(65535, 1), DosStamp(1999, 12, 31, 12, 0, 0)},
      {"K64.BIN", Text(65536), DosStamp(2000, 2, 29, 1, 2, 4)},
      {"K64P1.BIN", Noise(65537, 2), DosStamp(2024, 3, 10, 2, 30, 0)},
      {"RANDOM.BIN", Noise(4 << 20, 3), DosStamp(1992, 8, 30, 12, 31, 32)},
      {"SAME.BIN", std::string(1 << 20, 'z'), DosStamp(1989, 5, 17, 8, 15, 30)},
      {"ESCAPES.BIN", escapes, DosStamp(1991, 1, 2, 3, 4, 6)},
      {"ALLBYTES.BIN", allBytes, DosStamp(1993, 11, 11, 11, 11, 10)},
  };
}

TEST_F(ArcWriterTest, IndependentReadersGetEveryMemberBackInEveryMethod) {
  const std::vector<testkit::ExpectedMember> expected = EdgeCaseMembers();
  std::vector<Member> members = Members(expected);
  for (int method : {0, 2, 3, 8, 9}) {
    SCOPED_TRACE("method " + std::to_string(method));
    std::string archive = dir_.path + "/M" + std::to_string(method) + ".ARC";
    std::string error;
    ASSERT_TRUE(WriteArcArchive(archive, members, ArcWriteOptions{static_cast<uint8_t>(method)}, &error)) << error;
    ExpectIndependentReadersAgree(archive, expected);
  }
}

TEST_F(ArcWriterTest, HoldsThreeHundredMembers) {
  std::vector<testkit::ExpectedMember> expected;
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    expected.push_back({name, Text(static_cast<size_t>(i) * 37) + name,
                        DosStamp(1990 + i % 30, i % 12 + 1, i % 28 + 1, i % 24, i % 60, i % 60 / 2 * 2)});
  }
  std::string archive = dir_.path + "/MANY.ARC", error;
  ASSERT_TRUE(WriteArcArchive(archive, Members(expected), &error)) << error;
  ExpectIndependentReadersAgree(archive, expected);
}

TEST_F(ArcWriterTest, EachMemberTakesItsSmallestMethod) {
  for (const testkit::ExpectedMember& m : EdgeCaseMembers()) {
    EncodedMember chosen = EncodeArcMember(m.data);
    for (uint8_t method : {kArcStored, kArcPacked, kArcCrunched, kArcSquashed})
      EXPECT_LE(chosen.bytes.size(), EncodeArcMember(m.data, method).bytes.size()) << m.storedName;
  }
  EXPECT_EQ(EncodeArcMember("").method, kArcStored);
  EXPECT_EQ(EncodeArcMember(Noise(100000, 9)).method, kArcStored);
  EXPECT_NE(EncodeArcMember(Text(100000)).method, kArcStored);
  EXPECT_NE(EncodeArcMember(std::string(100000, 'z')).method, kArcStored);
}

// The writer reads a member in pieces: cut anywhere, above all inside a run or a table
// reset, the packing and both LZWs give the bytes they give for the whole, and the packing
// counted gives their number.
TEST_F(ArcWriterTest, PiecesGiveTheBytesOfTheWhole) {
  for (const testkit::ExpectedMember& m : EdgeCaseMembers()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(m.data.data());
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{65536}}) {
      if (piece == 1 && m.data.size() > 100000) continue;  // a byte at a time only for the small ones
      SCOPED_TRACE(m.storedName + " in pieces of " + std::to_string(piece));
      std::string packed, crunched, squashed;
      Rle90Packer packer, counter;
      LzwCompressor crunch(12, &crunched), squash(13, &squashed);
      for (size_t at = 0; at < m.data.size(); at += piece) {
        const size_t n = std::min(piece, m.data.size() - at);
        packer.Put(bytes + at, n, &packed);
        counter.Count(bytes + at, n);
        squash.Put(bytes + at, n);
      }
      packer.Finish(&packed);
      EXPECT_EQ(counter.FinishCount(), packed.size());
      squash.Finish();
      crunch.Put(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
      crunch.Finish();
      EXPECT_EQ(packed, Rle90Pack(bytes, m.data.size()));
      EXPECT_EQ(squashed, LzwCompress(bytes, m.data.size(), 13));
      EXPECT_EQ(crunched, LzwCompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), 12));
    }
  }
}

TEST_F(ArcWriterTest, RefusesWhatArcCannotHoldAndLeavesTheTargetAlone) {
  std::string good = dir_.Write("good", "data");
  auto file = [&](const char* name) { return Member{name, good, 0, 0x20, false}; };
  const struct {
    std::vector<Member> members;
    const char* error;
  } kCases[] = {
      {{file("A.TXT"), Member{"DOCS", "", 0, 0x10, true}}, "\"DOCS\": ARC archives hold no directories"},
      {{file("docs/read.me")}, "\"docs/read.me\": ARC archives hold no directories"},
      {{file("longfilename.txt")}, "\"longfilename.txt\": not a DOS 8.3 name"},
      {{file("read.me"), file("READ.ME")}, "\"READ.ME\": another member is already stored as READ.ME"},
      {{Member{"GONE.TXT", dir_.path + "/missing", 0, 0x20, false}}, "\"GONE.TXT\": cannot open"},
  };
  for (const auto& c : kCases) {
    ScratchDir out;
    std::string target = out.Write("OLD.ARC", "old contents");
    std::string error;
    EXPECT_FALSE(WriteArcArchive(target, c.members, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(FileContents(target), "old contents");
    EXPECT_EQ(ListDir(out.path), std::vector<std::string>{"OLD.ARC"});
  }
}

TEST_F(ArcWriterTest, WritesNothingWhereTheTargetCannotBe) {
  std::string error;
  EXPECT_FALSE(WriteArcArchive(dir_.path + "/no/such/dir/X.ARC", {}, &error));
  EXPECT_NE(error.find("no/such/dir/X.ARC"), std::string::npos) << error;
}

TEST_F(ArcWriterTest, RefusesAMethodItDoesNotWrite) {
  std::string archive, error;
  EXPECT_FALSE(BuildArcArchive({}, ArcWriteOptions{4}, &archive, &error));
  EXPECT_NE(error.find("ARC method 4 is not one this writer knows"), std::string::npos) << error;
}

TEST_F(ArcWriterTest, AnEmptyArchiveIsTheEndMarker) {
  std::string archive;
  std::string error;
  ASSERT_TRUE(BuildArcArchive({}, {}, &archive, &error));
  EXPECT_EQ(archive, std::string("\x1a\x00", 2));
}

}  // namespace
}  // namespace codecs
