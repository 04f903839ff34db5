// Archives made by other LHA programs (lhasa's collection, see
// SAMPLES.md): every member decodes to the CRC its header gives, and
// where lhasa reads the archive, to what `lha x` extracts. The archives are
// looked up below the directory MORVEL_SAMPLES names at configure time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/lzh/lzh_decoder.h"
#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/member.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

namespace fs = std::filesystem;

// One member as a minimal walk of level 0, 1 and 2 headers sees it.
struct RawMember {
  std::string method;
  std::string packed;  // as much of the packed data as the file holds
  uint64_t originalSize = 0;
  uint16_t crc = 0;
};

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

bool WalkHeaders(const std::string& a, std::vector<RawMember>* members, std::string* error) {
  size_t pos = 0;
  while (pos < a.size() && a[pos] != '\0') {
    if (pos + 24 > a.size()) return Fail(error, "header cut short");
    RawMember m;
    m.method = a.substr(pos + 2, 5);
    uint64_t packed = GetLe(a, pos + 7, 4);
    m.originalSize = GetLe(a, pos + 11, 4);
    const int level = static_cast<uint8_t>(a[pos + 20]);
    size_t data = 0;
    if (level == 0 || level == 1) {
      const size_t headerSize = static_cast<uint8_t>(a[pos]) + 2;
      const size_t nameLength = static_cast<uint8_t>(a[pos + 21]);
      m.crc = static_cast<uint16_t>(GetLe(a, pos + 22 + nameLength, 2));
      data = pos + headerSize;
      if (level == 1) {
        // Extended headers follow, each ending with the size of the next;
        // the packed size counts them.
        for (size_t next = GetLe(a, data - 2, 2); next != 0 && data + next <= a.size();
             next = GetLe(a, data - 2, 2)) {
          data += next;
          packed -= next;
        }
      }
    } else if (level == 2) {
      m.crc = static_cast<uint16_t>(GetLe(a, pos + 21, 2));
      data = pos + GetLe(a, pos, 2);
    } else {
      return Fail(error, "header level " + std::to_string(level));
    }
    if (data > a.size()) return Fail(error, "header runs past the end");
    m.packed = a.substr(data, static_cast<size_t>(std::min<uint64_t>(packed, a.size() - data)));
    members->push_back(m);
    pos = data + static_cast<size_t>(packed);
  }
  return true;
}

struct Fixture {
  const char* path;  // below test/archives in fragglet/lhasa
  const char* methods;
  bool lhasaReads;
};

const Fixture kFixtures[] = {
    {"lharc113/lh1.lzh", "-lh1-", true},
    {"lengths/lh1-0.lzh", "-lh1-", true},
    {"lengths/lh1-1.lzh", "-lh0-", true},
    {"lengths/lh1-64k.lzh", "-lh1-", true},
    {"lengths/lh1-1m.lzh", "-lh1-", true},
    {"unlha32/lh2.lzh", "-lh2-", false},
    {"unlha32/lh3.lzh", "-lh3-", false},
    {"lha_amiga_122/lh4.lzh", "-lh4-", true},
    {"lha213/lh5.lzh", "-lh5-", true},
    {"lha213/subdir.lzh", "-lhd- -lh0-", true},
    {"lha_unix114i/h0_lh5.lzh", "-lh5-", true},
    {"lha_unix114i/h1_lh6.lzh", "-lh6-", true},
    {"explzh_723/h2_lh6.lzh", "-lh6-", true},
    {"lha_unix114i/h2_lh7.lzh", "-lh7-", true},
    {"lha_unix114i/lh7_long.lzh", "-lh7-", true},
    {"lh2_222/lh0.lzh", "-lh0-", true},
    {"larc333/lz4.lzs", "-lz4-", true},
    {"larc333/lz5.lzs", "-lz5-", true},
    {"larc333/initial.lzs", "-lz5-", true},
    {"larc333/subdir.lzs", "-lz4-", true},
    {"lengths/lz5-0.lzs", "-lz4-", true},
    {"lengths/lz5-1.lzs", "-lz4-", true},
    {"lengths/lz5-64k.lzs", "-lz5-", true},
    {"lharc_atari_313a/lz5.lzh", "-lz5-", true},
    {"generated/lzs/lzs.lzs", "-lzs-", true},
};

fs::path FixtureRoot() { return fs::path(MORVEL_FIXTURES) / "fragglet/lhasa/test/archives"; }

// Every regular file below dir, by contents, sorted.
std::vector<std::string> ContentsBelow(const fs::path& dir) {
  std::vector<std::string> contents;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) contents.push_back(testkit::FileContents(e.path()));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST(LzhFixtures, EveryMemberMatchesItsCrcAndLhasa) {
  if (!fs::is_directory(FixtureRoot())) GTEST_SKIP() << "no fixtures at " << FixtureRoot() << " (see SAMPLES.md)";
  for (const Fixture& f : kFixtures) {
    const fs::path archive = FixtureRoot() / f.path;
    const std::string bytes = testkit::FileContents(archive);
    ASSERT_FALSE(bytes.empty()) << f.path;
    std::vector<RawMember> members;
    std::string error;
    ASSERT_TRUE(WalkHeaders(bytes, &members, &error)) << f.path << ": " << error;
    ASSERT_FALSE(members.empty()) << f.path;
    std::vector<std::string> decoded;
    for (const RawMember& m : members) {
      EXPECT_NE(std::string(f.methods).find(m.method), std::string::npos) << f.path << " " << m.method;
      if (m.method == "-lhd-") continue;
      std::vector<uint8_t> out;
      const auto* packed = reinterpret_cast<const uint8_t*>(m.packed.data());
      ASSERT_TRUE(DecodeLzhData(m.method, packed, m.packed.size(), m.originalSize, &out, &error))
          << f.path << ": " << error;
      EXPECT_EQ(Crc16(out.data(), out.size()), m.crc) << f.path;
      decoded.emplace_back(out.begin(), out.end());
    }
    if (!f.lhasaReads) continue;
    testkit::ScratchDir dir;
    const auto extracted = testkit::RunProgram({"lha", "xq", archive.string()}, dir.path);
    ASSERT_EQ(extracted.exitCode, 0) << f.path << ": " << extracted.errors;
    std::sort(decoded.begin(), decoded.end());
    EXPECT_TRUE(ContentsBelow(dir.path) == decoded) << f.path;
  }
}

// lhasa's truncated -lh5- archive: the file ends inside the packed data.
TEST(LzhFixtures, TruncatedArchiveFails) {
  if (!fs::is_directory(FixtureRoot())) GTEST_SKIP() << "no fixtures at " << FixtureRoot();
  const std::string bytes = testkit::FileContents(FixtureRoot() / "regression/truncated.lzh");
  std::vector<RawMember> members;
  std::string error;
  ASSERT_TRUE(WalkHeaders(bytes, &members, &error)) << error;
  ASSERT_EQ(members.size(), 1u);
  std::vector<uint8_t> out;
  const auto* packed = reinterpret_cast<const uint8_t*>(members[0].packed.data());
  EXPECT_FALSE(DecodeLzhData("-lh5-", packed, members[0].packed.size(), members[0].originalSize, &out, &error));
  EXPECT_NE(error.find("ends before"), std::string::npos) << error;
}

}  // namespace
}  // namespace codecs
