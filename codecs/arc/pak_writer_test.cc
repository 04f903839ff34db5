#include "codecs/arc/pak_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "codecs/arc/arc_writer.h"
#include "testkit/files.h"
#include "testkit/independent_readers.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::FileContents;
using testkit::Text;
using testkit::Noise;
using testkit::ScratchDir;

std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// The extended record for text of member number `member` (0: the archive) of type `type`.
std::string Record(char type, char member, const std::string& text) {
  return std::string("\xfe", 1) + type + member + '\0' + Le32(static_cast<uint32_t>(text.size())) + text;
}

class PakWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    for (const testkit::ExpectedMember& e : expected_)
      members_.push_back({e.storedName, dir_.Write("host-" + e.storedName, e.data), e.dosDateTime, 0x20, false});
    ASSERT_TRUE(BuildArcArchive(members_, {}, &arcBytes_, &error_)) << error_;
  }

  void ExpectReadable(const std::string& archive) {
    static int run = 0;
    ++run;
    EXPECT_EQ(testkit::CheckWithNomarch(archive, expected_, dir_.Sub("n" + std::to_string(run))), "");
    EXPECT_EQ(testkit::CheckWithUnar(archive, expected_, dir_.Sub("u" + std::to_string(run))), "");
    EXPECT_EQ(testkit::CheckWithLsar(archive, expected_), "");
  }

  ScratchDir dir_;
  const std::vector<testkit::ExpectedMember> expected_ = {
      {"FILE_ID.DIZ", "Morvel test upload\r\n", DosStamp(1995, 4, 1, 10, 20, 30)},
      {"READ.ME", Text(200000), DosStamp(1996, 7, 8, 9, 10, 12)},
      {"DATA.BIN", Noise(70000, 5), DosStamp(1997, 2, 3, 4, 5, 6)},
  };
  std::vector<Member> members_;
  std::string arcBytes_, error_;
};

TEST_F(PakWriterTest, EndsAsPakArchivesEndAndReadersStillReadIt) {
  const std::string kBanner = "Welcome to the Morvel BBS\r\nCall 555-0100\r\n";
  for (const std::string& banner : {kBanner, std::string()}) {
    std::string path = dir_.path + (banner.empty() ? "/PLAIN.PAK" : "/BANNER.PAK");
    ASSERT_TRUE(WritePakArchive(path, members_, banner, &error_)) << error_;
    std::string bytes = FileContents(path);
    EXPECT_EQ(bytes.front(), '\x1a');
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\xfe\x00", 2));
    std::string trailer = banner.empty() ? std::string("\xfe\x00", 2)
                                         : Record(1, 0, banner) + std::string("\xfe\x00", 2);
    EXPECT_EQ(bytes, arcBytes_ + trailer);
    ExpectReadable(path);
  }
}

TEST_F(PakWriterTest, SetsReplacesAndRemovesTheBanner) {
  std::string path = dir_.path + "/B.PAK";
  std::string pathRecord = Record(2, 2, "DOCS\\");
  const struct {
    std::string before;  // after the member records and their end marker
    std::string banner;
    std::string after;
  } kCases[] = {
      {"", "first banner", Record(1, 0, "first banner") + std::string("\xfe\x00", 2)},
      {std::string("\xfe\x00", 2), "new", Record(1, 0, "new") + std::string("\xfe\x00", 2)},
      {Record(1, 0, "old") + std::string("\xfe\x00", 2), "newer", Record(1, 0, "newer") + std::string("\xfe\x00", 2)},
      {Record(1, 0, "old") + std::string("\xfe\x00", 2), "", std::string("\xfe\x00", 2)},
      {Record(1, 1, "member remark") + pathRecord + Record(1, 0, "old") + std::string("\xfe\x00", 2), "b",
       Record(1, 1, "member remark") + pathRecord + Record(1, 0, "b") + std::string("\xfe\x00", 2)},
  };
  for (const auto& c : kCases) {
    ASSERT_TRUE(WriteWholeFile(path, arcBytes_ + c.before, &error_));
    ASSERT_TRUE(SetPakBanner(path, c.banner, &error_)) << error_;
    EXPECT_EQ(FileContents(path), arcBytes_ + c.after);
  }
  ExpectReadable(path);
}

TEST_F(PakWriterTest, RefusesToSetTheBannerOfWhatIsNoArchive) {
  std::string path = dir_.path + "/X.PAK";
  const std::string kCases[] = {
      "",
      "PK\x03\x04 not an arc",
      arcBytes_.substr(0, arcBytes_.size() - 100),
      arcBytes_ + "junk after the end",
      arcBytes_ + Record(1, 0, "cut short").substr(0, 12),
  };
  for (const std::string& contents : kCases) {
    ASSERT_TRUE(WriteWholeFile(path, contents, &error_));
    std::string error;
    EXPECT_FALSE(SetPakBanner(path, "banner", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(FileContents(path), contents);
  }
  std::string error;
  EXPECT_FALSE(SetPakBanner(dir_.path + "/missing.pak", "banner", &error));
}

// The tests read the ARC and PAK archives Morvel makes back through testkit::ReadArchive.
// unar 1.10.1 takes some for tar archives: when the first 512 bytes happen to sum to what
// the bytes where a tar header keeps its checksum say, it lists a member "^Z^BEMPTY.TXT"
// of an absurd size and fails. This archive is one: the members of a conversion test, all
// stamped 2026-12-26 00:05:12 (about one DOS time in 255 does it for these bytes). A
// reader that knows only ARC reads it whole.
TEST_F(PakWriterTest, TheKitReadsBackAPakThatPassesForATar) {
  const uint32_t stamp = DosStamp(2026, 12, 26, 0, 5, 12);
  const unsigned seed = 'J' * 7 + 'K';
  const testkit::Tree tree = {{"EMPTY.TXT", ""}, {"NOISE.BIN", Noise(70000, seed)}, {"README.TXT", Text(5000, seed)}};
  std::vector<Member> members;
  for (const auto& [name, data] : tree) members.push_back({name, dir_.Write("tar-" + name, data), stamp, 0x20, false});
  const std::string archive = dir_.path + "/DATA.PAK";
  ASSERT_TRUE(WritePakArchive(archive, members, "", &error_)) << error_;
  EXPECT_TRUE(testkit::ReadArchive('K', archive) == tree);
}

}  // namespace
}  // namespace codecs
