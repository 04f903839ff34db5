#include "dosbin/read_back.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/archive.h"
#include "codecs/lzh/lzh_writer.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace fs = std::filesystem;

namespace dosbin {
namespace {

struct Case {
  const char* label;
  ArchiveFormat format;
  Writer write;
};

const Case kCases[] = {
    {"lzh", ArchiveFormat::kLzh, codecs::WriterFor(ArchiveFormat::kLzh)},
    {"zoo", ArchiveFormat::kZoo, codecs::WriterFor(ArchiveFormat::kZoo)},
    {"arc", ArchiveFormat::kArc, codecs::WriterFor(ArchiveFormat::kArc)},
    {"pak", ArchiveFormat::kPak, codecs::WriterFor(ArchiveFormat::kPak, "banner")},
    {"sqz", ArchiveFormat::kSqz, codecs::WriterFor(ArchiveFormat::kSqz)},
};

// Three files the writers pack in different methods: text, runs, an empty one.
std::vector<codecs::Member> Files(const testkit::ScratchDir& dir) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i * 7 % 13) + " of the upload\r\n";
  dir.Write("READ.ME", text);
  dir.Write("RUNS.DAT", std::string(5000, 'x') + std::string(300, '\x90'));
  dir.Write("EMPTY.TXT", "");
  std::vector<codecs::Member> members;
  for (const char* name : {"READ.ME", "RUNS.DAT", "EMPTY.TXT"}) {
    codecs::Member m;
    m.name = name;
    m.hostPath = dir.path + "/" + name;
    m.dosDateTime = codecs::DosStamp(1994, 5, 6, 7, 8, 10);
    members.push_back(m);
  }
  return members;
}

class ReadBack : public testing::TestWithParam<Case> {};

// What a writer of ours made reads back whole; a byte changed in it, a file packed that it
// does not hold, or a member it holds that was not packed make the read-back fail.
TEST_P(ReadBack, PassesWhatWasPackedAndCatchesDamage) {
  const Case& c = GetParam();
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::vector<codecs::Member> members = Files(dir);
  std::string archive = dir.path + "/NEW." + c.label, error;
  ASSERT_TRUE(c.write(archive, members, &error)) << error;
  EXPECT_TRUE(ReadBackArchive(c.format, archive, members, &error)) << error;

  std::vector<codecs::Member> more = members;
  dir.Write("OTHER.TXT", "not in the archive");
  more.push_back(members[0]);
  more.back().name = "OTHER.TXT";
  more.back().hostPath = dir.path + "/OTHER.TXT";
  EXPECT_FALSE(ReadBackArchive(c.format, archive, more, &error));
  EXPECT_EQ(error, "it does not hold OTHER.TXT as packed (18 bytes)");

  std::vector<codecs::Member> fewer(members.begin(), members.begin() + 2);
  EXPECT_FALSE(ReadBackArchive(c.format, archive, fewer, &error));
  EXPECT_NE(error.find(", which was not packed"), std::string::npos) << error;

  std::string bytes = dir.Read("NEW." + std::string(c.label));
  size_t at = bytes.find("line");  // inside READ.ME's data when it is stored, else near it
  bytes[at == std::string::npos ? bytes.size() / 3 : at + 40] ^= 0x21;
  dir.Write("BAD", bytes);
  EXPECT_FALSE(ReadBackArchive(c.format, dir.path + "/BAD", members, &error));
  EXPECT_FALSE(error.empty());
}

// The packed files are read again, not taken from what the writer counted: a file that
// changed after the writer read it (the writers notice a change only between two reads of
// their own) does not read back.
TEST_P(ReadBack, AFileChangedAfterItWasPackedDoesNotReadBack) {
  const Case& c = GetParam();
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::vector<codecs::Member> members = Files(dir);
  std::string archive = dir.path + "/NEW." + c.label, error;
  ASSERT_TRUE(c.write(archive, members, &error)) << error;
  std::string text = dir.Read("READ.ME");
  text[100] ^= 0x01;
  dir.Write("READ.ME", text);
  EXPECT_FALSE(ReadBackArchive(c.format, archive, members, &error));
  EXPECT_EQ(error, "it does not hold READ.ME as packed (" + std::to_string(text.size()) + " bytes)");
}

// A member of many 64 KiB pieces and windows reads back from the file in pieces; the same
// archive cut short does not.
TEST_P(ReadBack, AMemberOfManyPiecesReadsBackAndCutShortFails) {
  const Case& c = GetParam();
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("BIG.DAT", testkit::Text(400000, 7) + testkit::Noise(150000, 3) + testkit::Text(250000, 8));
  std::vector<codecs::Member> members = Files(dir);
  members[0].name = "BIG.DAT";
  members[0].hostPath = dir.path + "/BIG.DAT";
  std::string archive = dir.path + "/NEW." + c.label, error;
  ASSERT_TRUE(c.write(archive, members, &error)) << error;
  EXPECT_TRUE(ReadBackArchive(c.format, archive, members, &error)) << error;
  std::string bytes = dir.Read("NEW." + std::string(c.label));
  dir.Write("CUT", bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(ReadBackArchive(c.format, dir.path + "/CUT", members, &error));
  EXPECT_EQ(error.rfind("it does not read back: ", 0), 0u) << error;
}

// Placing after the read-back: an archive that does not hold what was packed never takes
// the name (an older file of that name stays as it was) and leaves no temporary behind.
TEST_P(ReadBack, AnArchiveThatFailsIsNotPlaced) {
  const Case& c = GetParam();
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::vector<codecs::Member> members = Files(dir);
  Writer leavesOneOut = [&](const std::string& path, const std::vector<codecs::Member>& all, std::string* error) {
    return c.write(path, {all.begin(), all.end() - 1}, error);
  };
  dir.Write("OLD", "as found");
  std::string error;
  EXPECT_FALSE(ReadBackBeforePlacing(c.format, leavesOneOut)(dir.path + "/OLD", members, &error));
  EXPECT_EQ(error, "it does not hold EMPTY.TXT as packed (0 bytes)");
  EXPECT_EQ(dir.Read("OLD"), "as found");
  EXPECT_TRUE(ReadBackBeforePlacing(c.format, c.write)(dir.path + "/NEW", members, &error)) << error;
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir.path)) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0) << "a temporary file is left";
}

// An LZH member whose data is whole but whose header keeps another CRC-16 (lhasa says
// "CRC error") does not read back: the CRC-32 compared with the file packed cannot see it.
TEST(ReadBackLzh, AHeaderCrcThatDoesNotMatchItsDataFails) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::vector<codecs::Member> members = Files(dir);
  std::string error;
  ASSERT_TRUE(codecs::WriteLzhArchive(dir.path + "/NEW.LZH", members, &error)) << error;
  std::string bytes = dir.Read("NEW.LZH");
  ASSERT_EQ(bytes[20], '\x01') << "a level-1 header";
  const size_t crcAt = 22 + static_cast<unsigned char>(bytes[21]);
  bytes[crcAt] ^= 0x01;
  dir.Write("BAD.LZH", bytes);
  EXPECT_FALSE(ReadBackArchive(ArchiveFormat::kLzh, dir.path + "/BAD.LZH", members, &error));
  EXPECT_EQ(error, "it does not read back: READ.ME: CRC-16 mismatch");
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadBack, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace dosbin
