#include "codecs/sqz/sqz_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "codecs/crc.h"
#include "codecs/sqz/sqz_writer.h"
#include "platform/host/host_file.h"
#include "platform/host/write_limit.h"
#include "testkit/files.h"
#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

using testkit::Depth;
using testkit::FileContents;
using testkit::ListDir;
using testkit::ScratchDir;

class SqzReaderTest : public ::testing::Test {
 protected:
  // An archive of the given names, each holding "data of NAME", built by our writer but
  // with the names put in afterwards, so that names the writer refuses can be tried.
  std::string ArchiveOf(const std::vector<std::string>& names) {
    std::string archive = SqzArchiveHeader();
    for (const std::string& name : names) {
      std::string data = "data of " + name;
      SqzEntry e;
      e.member.dosDateTime = 0x191E63E8;
      e.compressedSize = e.originalSize = static_cast<uint32_t>(data.size());
      e.crc32 = Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
      archive += SqzFileHeader(e, name) + data;
    }
    return archive + '\0';
  }

  std::string Extract(const std::string& archiveBytes, std::vector<Member>* extracted = nullptr) {
    std::string path = dir_.Write("T.SQZ", archiveBytes), error;
    std::vector<Member> ignored;
    return ExtractSqzArchive(path, dest_, extracted ? extracted : &ignored, &error) ? "" : error;
  }

  ScratchDir dir_;
  std::string dest_ = dir_.Sub("dest");
};

TEST_F(SqzReaderTest, KeepsEveryNameInsideTheDestination) {
  const struct { const char* stored; const char* lands; } kCases[] = {
      {"..\\..\\EVIL.TXT", "EVIL.TXT"}, {"/etc/passwd", "etc/passwd"}, {"C:\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"A\\..\\..\\B.TXT", "A/B.TXT"},  {"./X/./Y.TXT", "X/Y.TXT"},     {"\\\\SERVER\\SHARE\\F", "SERVER/SHARE/F"},
  };
  for (const auto& c : kCases) {
    std::vector<Member> extracted;
    ASSERT_EQ(Extract(ArchiveOf({c.stored}), &extracted), "") << c.stored;
    ASSERT_EQ(extracted.size(), 1u);
    EXPECT_EQ(extracted[0].name, c.lands);
    EXPECT_EQ(FileContents(dest_ + "/" + c.lands), std::string("data of ") + c.stored);
  }
  EXPECT_EQ(ListDir(dir_.path, Depth::kAll).size(), ListDir(dest_, Depth::kAll).size() + 2);  // dest/ and T.SQZ beside it
  EXPECT_NE(Extract(ArchiveOf({"..\\.."})).find("no usable name"), std::string::npos);
}

TEST_F(SqzReaderTest, NeverWritesThroughALink) {
  std::string outside = dir_.Sub("outside");
  std::filesystem::create_symlink(outside, dest_ + "/LINKDIR");
  std::string victim = dir_.Write("victim.txt", "untouched");
  std::filesystem::create_symlink(victim, dest_ + "/LINK.TXT");

  EXPECT_NE(Extract(ArchiveOf({"LINKDIR\\X.TXT"})).find("is a link or not a directory"), std::string::npos);
  EXPECT_EQ(ListDir(outside, Depth::kAll), std::vector<std::string>{});

  // A member named as a link replaces the link itself, never what it points to.
  EXPECT_EQ(Extract(ArchiveOf({"LINK.TXT"})), "");
  EXPECT_EQ(FileContents(victim), "untouched");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dest_ + "/LINK.TXT")));
  EXPECT_EQ(FileContents(dest_ + "/LINK.TXT"), "data of LINK.TXT");
}

TEST_F(SqzReaderTest, RefusesMethodsItDoesNotKnowBeforeWritingAnything) {
  for (int method = 1; method < 16; ++method) {
    std::string archive = ArchiveOf({"FIRST.TXT", "PACKED.TXT"});
    size_t header = archive.find("PACKED.TXT") - 18;
    archive[header] = static_cast<char>(method);
    archive[header - 1] = static_cast<char>(archive[header - 1] + method);  // keep the header sum right
    std::string error = Extract(archive);
    // Methods 1 to 4 are decoded, and plain text is no packed data; the others are unknown.
    std::string expected = method <= 4 ? "member \"PACKED.TXT\": "
                                        : "member \"PACKED.TXT\": compression method " + std::to_string(method) +
                                              " is not supported";
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_EQ(ListDir(dest_, Depth::kAll), std::vector<std::string>{});
  }
}

TEST_F(SqzReaderTest, RefusesDamagedDataBeforeWritingAnything) {
  std::string archive = ArchiveOf({"FIRST.TXT", "SECOND.TXT"});
  archive[archive.size() - 2] ^= 0x40;  // a byte of SECOND.TXT's data
  EXPECT_NE(Extract(archive).find("\"SECOND.TXT\": CRC-32 mismatch"), std::string::npos);
  EXPECT_EQ(ListDir(dest_, Depth::kAll), std::vector<std::string>{});
  EXPECT_NE(Extract(SqzArchiveHeader()).find("truncated before the end marker"), std::string::npos);
}

TEST_F(SqzReaderTest, SurvivesEveryTruncationAndBitFlip) {
  std::string good = ArchiveOf({"A.TXT", "DIR\\B.TXT", "C"});
  std::vector<SqzEntry> entries;
  std::string error;
  ASSERT_TRUE(TestSqzBytes(good, &entries, &error)) << error;
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(TestSqzBytes(good.substr(0, cut), &entries, &error));
  for (size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = good;
      damaged[at] ^= static_cast<char>(1 << bit);
      if (TestSqzBytes(damaged, &entries, &error)) {
        for (const SqzEntry& e : entries) EXPECT_LE(e.dataOffset + e.compressedSize, damaged.size());
      } else {
        EXPECT_FALSE(error.empty());
      }
    }
  }
}

TEST_F(SqzReaderTest, ListsWhatTheWriterWrote) {
  std::string host = dir_.Write("h", "12345");
  std::string archive = dir_.path + "/L.SQZ", error;
  ASSERT_TRUE(WriteSqzArchive(archive, {{"SUB/FIVE.TXT", host, 0x191E63E8, 0x21, false}}, &error)) << error;
  std::vector<SqzEntry> entries;
  ASSERT_TRUE(ListSqzArchive(archive, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].member.name, "SUB/FIVE.TXT");
  EXPECT_EQ(entries[0].member.attributes, 0x21);
  EXPECT_EQ(entries[0].member.dosDateTime, 0x191E63E8u);
  EXPECT_EQ(entries[0].method, kSqzStored);
  EXPECT_EQ(entries[0].originalSize, 5u);
  EXPECT_EQ(entries[0].crc32, Crc32(reinterpret_cast<const uint8_t*>("12345"), 5));
  EXPECT_FALSE(ListSqzArchive(dir_.path + "/none.sqz", &entries, &error));
}

// A member of many pieces is written as it is read, never whole: whole and dated at the
// end, the unpack's limit asked piece by piece.
TEST_F(SqzReaderTest, ExtractsALargeMemberPieceByPiece) {
  std::string data(1 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 2654435761u >> 13);
  std::string host = dir_.Write("big", data);
  std::string archive = dir_.path + "/B.SQZ", error;
  ASSERT_TRUE(WriteSqzArchive(archive, {{"SUB/BIG.DAT", host, 0x191E63E8, 0x20, false}}, &error)) << error;
  std::vector<uint64_t> asked;
  std::vector<Member> extracted;
  {
    dos::ScopedWriteLimit limit([&](uint64_t bytes) {
      asked.push_back(bytes);
      return true;
    });
    ASSERT_TRUE(ExtractSqzArchive(archive, dest_, &extracted, &error)) << error;
  }
  EXPECT_EQ(FileContents(dest_ + "/SUB/BIG.DAT"), data);
  time_t mtime = 0;
  ASSERT_TRUE(dos::GetModificationTime(dest_ + "/SUB/BIG.DAT", &mtime));
  EXPECT_EQ(mtime, HostTimeFromDos(0x191E63E8));
  EXPECT_GT(asked.size(), 1u);
  EXPECT_LT(*std::max_element(asked.begin(), asked.end()), data.size());
  EXPECT_EQ(ListDir(dest_ + "/SUB", Depth::kAll), std::vector<std::string>{"BIG.DAT"});
}

}  // namespace
}  // namespace codecs
