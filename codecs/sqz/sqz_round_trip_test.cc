#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "codecs/sqz/sqz_reader.h"
#include "codecs/sqz/sqz_writer.h"
#include "platform/host/host_file.h"
#include "testkit/files.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::Depth;
using testkit::FileContents;
using testkit::ListDir;
using testkit::Text;
using testkit::Noise;
using testkit::ScratchDir;

class SqzRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);  // local time with summer time: dates are local
    tzset();
  }

  // Writes the members, extracts them, and expects every one back byte for byte, named and
  // dated as it went in.
  void ExpectRoundTrip(const std::map<std::string, std::string>& files, std::vector<Member> extra = {}) {
    std::vector<Member> members = extra;
    uint32_t n = 0;
    for (const auto& [name, data] : files)
      members.push_back({name, host_.Write("h" + std::to_string(n), data), DosStamp(1981 + n % 100, n % 12 + 1, n % 28 + 1, n % 24, n % 60, n % 60), 0x20, false}), ++n;
    std::string archive = host_.path + "/OUT.SQZ", error;
    ASSERT_TRUE(WriteSqzArchive(archive, members, &error)) << error;
    ScratchDir dest;
    std::vector<Member> extracted;
    ASSERT_TRUE(ExtractSqzArchive(archive, dest.path, &extracted, &error)) << error;
    ASSERT_EQ(extracted.size(), files.size());
    std::vector<std::string> expectedTree;
    for (const Member& m : members) {
      if (m.isDirectory) continue;
      std::string path = dest.path + "/" + m.name;
      EXPECT_EQ(FileContents(path), files.at(m.name)) << m.name;
      time_t mtime = 0;
      ASSERT_TRUE(dos::GetModificationTime(path, &mtime)) << m.name;
      EXPECT_EQ(mtime, HostTimeFromDos(m.dosDateTime)) << m.name;
      for (size_t slash = m.name.find('/'); slash != std::string::npos; slash = m.name.find('/', slash + 1))
        expectedTree.push_back(m.name.substr(0, slash + 1));
      expectedTree.push_back(m.name);
    }
    std::sort(expectedTree.begin(), expectedTree.end());
    expectedTree.erase(std::unique(expectedTree.begin(), expectedTree.end()), expectedTree.end());
    EXPECT_EQ(ListDir(dest.path, Depth::kAll), expectedTree);
    for (const Member& m : extracted) EXPECT_EQ(m.hostPath, dest.path + "/" + m.name);
  }

  ScratchDir host_;
};

TEST_F(SqzRoundTripTest, EdgeCaseSizes) {
  ExpectRoundTrip({
      {"EMPTY", ""},
      {"ONE.BIN", "\x90"},
      {"K64M1.BIN", Noise(65535, 1)},
      {"K64.BIN", Noise(65536, 2)},
      {"K64P1.BIN", Noise(65537, 3)},
      {"RANDOM.BIN", Noise(4 << 20, 4)},
      {"SAME.BIN", std::string(1 << 20, '\0')},
      {"TEXT.TXT", Text(300000)},
  });
}

TEST_F(SqzRoundTripTest, ThreeHundredFiles) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 300; ++i) files["F" + std::to_string(i) + ".TXT"] = Text(static_cast<size_t>(i) * 13);
  ExpectRoundTrip(files);
}

TEST_F(SqzRoundTripTest, SubdirectoriesTravelInTheNames) {
  ExpectRoundTrip({{"README.TXT", "top"}, {"DOCS/MANUAL.TXT", Text(5000)}, {"DOCS/OLD/V1.TXT", "v1"},
                   {"src/Main.cc", "int main() {}\n"}},
                  {{"DOCS", "", 0, 0x10, true}, {"DOCS/OLD/", "", 0, 0x10, true}});
}

TEST_F(SqzRoundTripTest, StoresPathsWithDosSeparators) {
  std::string error, archive;
  ASSERT_TRUE(BuildSqzArchive({{"DOCS/A.TXT", host_.Write("a", "x"), 0, 0x20, false}}, &archive, &error));
  EXPECT_NE(archive.find("DOCS\\A.TXT"), std::string::npos);
}

TEST_F(SqzRoundTripTest, RefusesWhatSqzCannotHoldAndLeavesTheTargetAlone) {
  std::string good = host_.Write("good", "data");
  auto file = [&](const std::string& name) { return Member{name, good, 0, 0x20, false}; };
  const struct {
    std::vector<Member> members;
    const char* error;
  } kCases[] = {
      {{Member{"EMPTYDIR", "", 0, 0x10, true}}, "\"EMPTYDIR\": SQZ archives hold no directory records"},
      {{file("A/B.TXT"), Member{"A/B.TXT/C", "", 0, 0x10, true}}, "\"A/B.TXT/C\": SQZ archives hold no directory"},
      {{file("../UP.TXT")}, "\"../UP.TXT\": not a relative path"},
      {{file("/ROOT.TXT")}, "\"/ROOT.TXT\": not a relative path"},
      {{file("C:X.TXT")}, "\"C:X.TXT\": not a relative path"},
      {{file("")}, "not a relative path"},
      {{file(std::string(238, 'n'))}, "longer than the 237 bytes"},
      {{file("Read.Me"), file("READ.ME")}, "\"READ.ME\": another member has the same name"},
      {{Member{"GONE", host_.path + "/missing", 0, 0x20, false}}, "\"GONE\": cannot open"},
  };
  for (const auto& c : kCases) {
    ScratchDir out;
    std::string target = out.Write("OLD.SQZ", "old contents"), error;
    EXPECT_FALSE(WriteSqzArchive(target, c.members, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(FileContents(target), "old contents");
    EXPECT_EQ(ListDir(out.path, Depth::kAll), std::vector<std::string>{"OLD.SQZ"});
  }
  std::string error;
  EXPECT_TRUE(WriteSqzArchive(host_.path + "/OK.SQZ", {file(std::string(237, 'n'))}, &error)) << error;
}

}  // namespace
}  // namespace codecs
