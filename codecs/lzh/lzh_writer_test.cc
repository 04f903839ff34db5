// LZH archives written here are checked by readers that share no code with
// the writer: lhasa's lha (t, x), unar and lsar.
#include "codecs/lzh/lzh_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_file.h"
#include "testkit/dos_stamps.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::DosToLocal;
using testkit::ListDir;
using testkit::Text;
using testkit::Noise;
using testkit::RealText;
using testkit::RunProgram;
using testkit::ScratchDir;
uint32_t Dos(int y, int mo, int d, int h, int mi, int s) { return DosStamp(y, mo, d, h, mi, s); }
namespace fs = std::filesystem;

struct Entry {
  std::string name;      // as stored
  std::string contents;  // files only
  bool directory = false;
  uint32_t dos = Dos(1994, 3, 17, 21, 45, 30);
  uint8_t attributes = 0x20;
  std::string method;  // the method expected, "" for any
};

struct Case {
  std::string label;
  std::vector<Entry> entries;
};

Entry File(std::string name, std::string contents, std::string method = "") {
  Entry e;
  e.name = std::move(name);
  e.contents = std::move(contents);
  e.method = std::move(method);
  return e;
}

Entry Directory(std::string name) {
  Entry e;
  e.name = std::move(name);
  e.directory = true;
  e.attributes = 0x10;
  e.method = "-lhd-";
  return e;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The first file is packed whatever it gains; the members after it are stored when
  // packing would not shrink them.
  cases.push_back({"Empty", {File("EMPTY.TXT", "", "-lh5-"), File("EMPTY2.TXT", "", "-lh0-")}});
  cases.push_back({"OneByte", {File("ONE.TXT", "x", "-lh5-"), File("TWO.TXT", "y", "-lh0-")}});
  cases.push_back({"Sizes64KAround",
                   {File("K64M1.TXT", Text(65535, 1), "-lh5-"), File("K64.TXT", Text(65536, 2), "-lh5-"),
                    File("K64P1.TXT", Text(65537, 3), "-lh5-")}});
  cases.push_back({"RandomFourMiB",
                   {File("RANDOM.BIN", Noise(4 << 20, 7), "-lh5-"),
                    File("RANDOM2.BIN", Noise(1 << 20, 8), "-lh0-")}});
  // A member whose first 128 KiB do not shrink is stored even when the rest would
  // have made up for them; one that shrinks there is packed whole.
  cases.push_back({"NoiseFirstThenRuns",
                   {File("FIRST.TXT", "x", "-lh5-"),
                    File("NOISE.DAT", Noise(140000, 9) + std::string(1 << 20, 'B'), "-lh0-"),
                    File("SHORTNZ.DAT", Noise(100000, 10) + std::string(1 << 20, 'C'), "-lh5-")}});
  cases.push_back({"OneByteRunOneMiB", {File("RUN.BIN", std::string(1 << 20, 'A'), "-lh5-")}});
  cases.push_back({"Text", {File("GPL3.TXT", RealText(), "-lh5-")}});
  // Text, then a long run, then text again: the run gets blocks of its own whose
  // tables hold a single code.
  cases.push_back({"TextRunText",
                   {File("MIXED.DAT", Text(150000, 4) + std::string(3 << 20, '\0') + Text(150000, 5), "-lh5-")}});
  {
    // Skewed random bytes: few matches, so several hundred thousand codes,
    // spread over many blocks.
    const std::string noise = Noise(4 * 600000, 11);
    std::string skewed(600000, '\0');
    for (size_t i = 0; i < skewed.size(); ++i) {
      uint32_t v;
      std::memcpy(&v, noise.data() + 4 * i, 4);
      skewed[i] = static_cast<char>('a' + __builtin_ctz(v | 0x10000) % 16 + (v >> 28));
    }
    cases.push_back({"ManyBlocks", {File("SKEWED.DAT", skewed, "-lh5-")}});
  }
  {
    Case many{"ThreeHundredFiles", {}};
    for (int i = 0; i < 300; ++i) {
      Entry e = File("F" + std::to_string(i) + ".TXT", Text(1 + (i * 37) % 3000, 100 + i));
      e.dos = Dos(1990 + i % 20, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 2) % 60);
      many.entries.push_back(e);
    }
    cases.push_back(many);
  }
  // Each directory's members follow it, as an archiver lists them; lhasa sets
  // a directory's date once the members inside it are done.
  cases.push_back({"NestedDirectories",
                   {Directory("DOCS"), File("DOCS/README.TXT", Text(5000, 21), "-lh5-"), Directory("DOCS/SUB"),
                    File("DOCS/SUB/ZERO.DAT", "", "-lh0-"), File("DOCS/SUB/DEEP/NOTE.TXT", Text(900, 22)),
                    Directory("EMPTY"), File("TOP.TXT", Text(3000, 23))}});
  {
    Entry readOnly = File("READONLY.TXT", Text(2000, 31));
    readOnly.attributes = 0x21;
    cases.push_back({"MixedCaseAndAttributes", {File("ReadMe.Txt", Text(2000, 30)), readOnly}});
  }
  return cases;
}

// lhasa shows all-capitals MS-DOS names in lower case.
std::string AsLhasaNames(const std::string& name) {
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c); })) return name;
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Every entry is back under root with its contents and date; nothing else is there.
void ExpectExtracted(const std::string& root, const std::vector<Entry>& entries, bool lhasaNames,
                     const std::string& reader) {
  size_t files = 0;
  for (const Entry& e : entries) {
    const std::string path = root + "/" + (lhasaNames ? AsLhasaNames(e.name) : e.name);
    time_t mtime = 0;
    ASSERT_TRUE(dos::GetModificationTime(path, &mtime)) << reader << ": missing " << path;
    if (e.directory) {
      EXPECT_TRUE(std::filesystem::is_directory(path)) << reader << ": " << path;
      EXPECT_EQ(mtime, DosToLocal(e.dos)) << reader << ": date of " << path;
      continue;
    }
    ++files;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << reader << ": " << path;
    std::string contents, error;
    ASSERT_TRUE(ReadWholeFile(path, &contents, &error)) << error;
    EXPECT_TRUE(contents == e.contents) << reader << ": contents of " << path << " differ (size "
                                        << contents.size() << ", expected " << e.contents.size() << ")";
    EXPECT_EQ(mtime, DosToLocal(e.dos)) << reader << ": date of " << path;
  }
  size_t found = 0;
  for (const auto& item : fs::recursive_directory_iterator(root)) found += item.is_regular_file();
  EXPECT_EQ(found, files) << reader << ": extra files under " << root;
}

// The member the writer puts first: a file outside every directory, else any file.
long FirstFile(const std::vector<Entry>& entries) {
  long anyFile = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].directory) continue;
    if (entries[i].name.find('/') == std::string::npos) return static_cast<long>(i);
    if (anyFile < 0) anyFile = static_cast<long>(i);
  }
  return anyFile;
}

class LzhWriterTest : public ::testing::TestWithParam<Case> {};

TEST_P(LzhWriterTest, IndependentReadersGetEveryMemberBack) {
  const Case& c = GetParam();
  ScratchDir dir;
  fs::create_directories(dir.Path("in"));
  std::vector<Member> members;
  for (size_t i = 0; i < c.entries.size(); ++i) {
    const Entry& e = c.entries[i];
    Member m;
    m.name = e.name;
    m.isDirectory = e.directory;
    m.dosDateTime = e.dos;
    m.attributes = e.attributes;
    if (!e.directory) {
      m.hostPath = dir.Path("in/" + std::to_string(i));
      std::string error;
      ASSERT_TRUE(WriteWholeFile(m.hostPath, e.contents, &error)) << error;
    }
    members.push_back(m);
  }
  const std::string archive = dir.Path("TEST.LZH");
  std::string error;
  ASSERT_TRUE(WriteLzhArchive(archive, members, &error)) << error;

  const auto tested = RunProgram({"lha", "t", archive}, "", {}, "", testkit::Streams::kApart);
  EXPECT_EQ(tested.exitCode, 0) << tested.output << tested.errors;
  EXPECT_EQ(tested.output.find("rror"), std::string::npos) << tested.output;

  fs::create_directories(dir.Path("lha"));
  const auto extracted = RunProgram({"lha", "x", archive}, dir.Path("lha"));
  ASSERT_EQ(extracted.exitCode, 0) << extracted.output << extracted.errors;
  ExpectExtracted(dir.Path("lha"), c.entries, true, "lha x");

  const auto unar = RunProgram({"unar", "-q", "-D", "-o", dir.Path("unar"), archive});
  ASSERT_EQ(unar.exitCode, 0) << unar.output << unar.errors;
  ExpectExtracted(dir.Path("unar"), c.entries, false, "unar");

  // lsar: the first file first, then the other members in the given order, each with
  // the method and attributes expected.
  const auto listed = RunProgram({"lsar", "-j", archive}, "", {}, "", testkit::Streams::kApart);
  ASSERT_EQ(listed.exitCode, 0) << listed.errors;
  std::vector<Entry> order;
  const long first = FirstFile(c.entries);
  if (first >= 0) order.push_back(c.entries[first]);
  for (size_t i = 0; i < c.entries.size(); ++i)
    if (static_cast<long>(i) != first) order.push_back(c.entries[i]);
  size_t at = 0;
  for (const Entry& e : order) {
    const size_t found = listed.output.find("\"XADFileName\": \"" + e.name + "\"", at);
    ASSERT_NE(found, std::string::npos) << e.name << " missing or out of order";
    const size_t next = listed.output.find("\"XADIndex\"", found);
    const std::string record = listed.output.substr(found, next - found);
    if (!e.method.empty()) {
      EXPECT_NE(record.find("\"XADCompressionName\": \"" + e.method + "\""), std::string::npos) << record;
    }
    EXPECT_NE(record.find("\"LHAOSName\": \"MS-DOS\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"XADDOSFileAttributes\": " + std::to_string(e.attributes)), std::string::npos)
        << record;
    at = found + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, LzhWriterTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.label; });

// The bytes of a level-1 header for a file in a directory, as LHA 2.x for
// MS-DOS lays them out.
TEST(LzhWriterBytesTest, LevelOneHeaderWithPathExtension) {
  ScratchDir dir;
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.Path("a"), "AB", &error));
  Member m;
  m.name = "SUB/A.TXT";
  m.hostPath = dir.Path("a");
  m.dosDateTime = 0x1C713D5A;
  m.attributes = 0x20;
  ASSERT_TRUE(WriteLzhArchive(dir.Path("X.LZH"), {m}, &error)) << error;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir.Path("X.LZH"), &bytes, &error));
  const auto u = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const std::string ext = std::string("\x02SUB\xFF", 5) + std::string(2, '\0');
  const size_t packed = bytes.size() - (2 + 30u + ext.size() + 1);
  EXPECT_EQ(u(0), 30);  // from the method to the size of the first extended header
  uint8_t sum = 0;
  for (size_t i = 2; i < 32; ++i) sum = static_cast<uint8_t>(sum + u(i));
  EXPECT_EQ(u(1), sum);
  EXPECT_EQ(bytes.substr(2, 5), "-lh5-");  // the first file, packed whatever it gains
  EXPECT_EQ(u(7) | u(8) << 8 | u(9) << 16 | u(10) << 24, ext.size() + packed);  // extended headers + data
  EXPECT_EQ(u(11) | u(12) << 8 | u(13) << 16 | u(14) << 24, 2u);
  EXPECT_EQ(uint32_t(u(15) | u(16) << 8 | u(17) << 16 | u(18) << 24), 0x1C713D5Au);
  EXPECT_EQ(u(19), 0x20);
  EXPECT_EQ(u(20), 1);
  EXPECT_EQ(u(21), 5);
  EXPECT_EQ(bytes.substr(22, 5), "A.TXT");
  EXPECT_EQ(u(27) | u(28) << 8, 0x61B0);  // CRC-16/ARC of "AB", worked out apart from our code
  EXPECT_EQ(u(29), 'M');
  EXPECT_EQ(u(30) | u(31) << 8, ext.size());
  EXPECT_EQ(bytes.substr(32, ext.size()), ext);
  EXPECT_EQ(u(bytes.size() - 1), 0);  // end of archive
}

struct Refusal {
  std::string label;
  std::string name;
  bool hostFileExists;
};

class LzhWriterRefusalTest : public ::testing::TestWithParam<Refusal> {};

// A member that cannot be written fails the whole archive: the error says so,
// an earlier file under the archive's name is untouched, no temporary is left.
TEST_P(LzhWriterRefusalTest, FailsWithoutTouchingTheTarget) {
  const Refusal& r = GetParam();
  ScratchDir dir;
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir.Path("good"), "good member", &error));
  if (r.hostFileExists) {
    ASSERT_TRUE(WriteWholeFile(dir.Path("bad"), "bad member", &error));
  }
  ASSERT_TRUE(WriteWholeFile(dir.Path("OLD.LZH"), "earlier archive", &error));
  Member good;
  good.name = "GOOD.TXT";
  good.hostPath = dir.Path("good");
  Member bad;
  bad.name = r.name;
  bad.hostPath = dir.Path("bad");
  const std::vector<std::string> before = ListDir(dir.path);

  error.clear();
  EXPECT_FALSE(WriteLzhArchive(dir.Path("OLD.LZH"), {good, bad}, &error));
  EXPECT_FALSE(error.empty());
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(dir.Path("OLD.LZH"), &contents, &error));
  EXPECT_EQ(contents, "earlier archive");
  EXPECT_EQ(ListDir(dir.path), before);

  EXPECT_FALSE(WriteLzhArchive(dir.Path("NEW.LZH"), {good, bad}, &error));
  EXPECT_EQ(ListDir(dir.path), before);
}

INSTANTIATE_TEST_SUITE_P(Members, LzhWriterRefusalTest,
                         ::testing::Values(Refusal{"MissingHostFile", "BAD.TXT", false},
                                           Refusal{"ParentPart", "../BAD.TXT", true},
                                           Refusal{"Absolute", "/BAD.TXT", true},
                                           Refusal{"DriveLetter", "C:BAD.TXT", true},
                                           Refusal{"EmptyPart", "A//BAD.TXT", true},
                                           Refusal{"EmptyName", "", true},
                                           Refusal{"NameTooLongForHeader", std::string(231, 'N'), true}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.label; });

}  // namespace
}  // namespace codecs
