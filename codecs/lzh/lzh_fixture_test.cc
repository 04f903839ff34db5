// Archives made by other LHA programs (lhasa's collection, see
// SAMPLES.md): every member decodes to the CRC its header gives, and
// where lhasa reads the archive, to what `lha x` extracts. The archives are
// looked up below the samples directory found at configure time (testkit/samples_dir.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/crc.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/lzh/lzh_header.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/samples_dir.h"
#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

namespace fs = std::filesystem;

// The members of an archive as our header reader finds them, each with as much of its
// packed data as the file holds.
struct RawMember {
  LzhHeader header;
  std::string packed;
};

bool ReadMembers(const std::string& a, std::vector<RawMember>* members, std::string* error) {
  std::vector<LzhHeader> headers;
  if (!ReadLzhHeaders(a, &headers, error)) return false;
  for (const LzhHeader& h : headers) {
    const size_t start = std::min(h.dataOffset, a.size());
    members->push_back({h, a.substr(start, std::min<size_t>(h.packedSize, a.size() - start))});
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

fs::path FixtureRoot() { return testkit::SamplesDir("fragglet/lhasa/test/archives"); }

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
    ASSERT_TRUE(ReadMembers(bytes, &members, &error)) << f.path << ": " << error;
    ASSERT_FALSE(members.empty()) << f.path;
    std::vector<std::string> decoded;
    for (const RawMember& m : members) {
      EXPECT_NE(std::string(f.methods).find(m.header.method), std::string::npos) << f.path << " " << m.header.method;
      if (m.header.method == "-lhd-") continue;
      std::vector<uint8_t> out;
      const auto* packed = reinterpret_cast<const uint8_t*>(m.packed.data());
      ASSERT_TRUE(DecodeLzhData(m.header.method, packed, m.packed.size(), m.header.originalSize, &out, &error))
          << f.path << ": " << error;
      EXPECT_EQ(Crc16(out.data(), out.size()), m.header.crc) << f.path;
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
  ASSERT_TRUE(ReadMembers(bytes, &members, &error)) << error;
  ASSERT_EQ(members.size(), 1u);
  std::vector<uint8_t> out;
  const auto* packed = reinterpret_cast<const uint8_t*>(members[0].packed.data());
  EXPECT_FALSE(DecodeLzhData("-lh5-", packed, members[0].packed.size(), members[0].header.originalSize, &out, &error));
  EXPECT_NE(error.find("ends before"), std::string::npos) << error;
}

}  // namespace
}  // namespace codecs
