#include "codecs/arj/arj_header.h"

#include <gtest/gtest.h>

#include <string>

#include "codecs/crc.h"
#include "codecs/member.h"
#include "testkit/dos_stamps.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::ScratchDir;

uint32_t Crc(const std::string& s) { return Crc32(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// An archive made by arj itself from two files (one in a directory), both dated
// 15 March 1994 12:30:44, with method `method`.
std::string MadeByArj(const ScratchDir& dir, const std::string& method) {
  dir.Sub("src/DOCS");
  dir.Write("src/READ.ME", testkit::Text(3000, 1));
  dir.Write("src/DOCS/TOOL.COM", testkit::Noise(700, 2));
  for (auto name : {"READ.ME", "DOCS/TOOL.COM"})
    EXPECT_EQ(testkit::RunProgram({"touch", "-t", "199403151230.44", dir.Path(("src/" + std::string(name)))}).exitCode, 0);
  auto r = testkit::RunProgram({"arj", "a", "-r", "-y", "-" + method, dir.Path("T.ARJ"), "*"}, dir.Path("src"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return testkit::FileContents(dir.Path("T.ARJ"));
}

TEST(ArjHeaderTest, ReadsTheMembersArjWrote) {
  for (std::string method : {"m0", "m1", "m4"}) {
    SCOPED_TRACE(method);
    ScratchDir dir;
    std::string archive = MadeByArj(dir, method);
    ArjArchive a;
    std::string error;
    ASSERT_TRUE(ReadArjHeaders(archive, &a, &error)) << error;
    EXPECT_EQ(a.name, "T.ARJ");
    ASSERT_EQ(a.members.size(), 2u);
    struct {
      std::string name, data;
    } expected[] = {{"DOCS/TOOL.COM", testkit::Noise(700, 2)}, {"READ.ME", testkit::Text(3000, 1)}};
    for (const auto& e : expected) {
      const ArjMember* m = nullptr;
      for (const auto& candidate : a.members)
        if (candidate.name == e.name) m = &candidate;
      ASSERT_NE(m, nullptr) << e.name;
      EXPECT_EQ(m->originalSize, e.data.size());
      EXPECT_EQ(m->crc32, Crc(e.data));
      // arj's Unix port keeps Unix seconds; an ARJ of DOS the packed DOS date and time.
      EXPECT_EQ(m->hostOs, kArjHostUnix);
      EXPECT_EQ(m->stamp, static_cast<uint32_t>(testkit::DosToLocal(DosStamp(1994, 3, 15, 12, 30, 44))));
      EXPECT_TRUE(m->fileType == kArjBinary || m->fileType == kArjText);
      EXPECT_LE(m->dataOffset + m->packedSize, archive.size());
      if (method == "m0") {
        EXPECT_EQ(m->method, 0);
        EXPECT_EQ(archive.substr(m->dataOffset, m->packedSize), e.data);
      }
    }
    for (const auto& m : a.members) {
      if (method == "m4" && m.name == "READ.ME") {
        EXPECT_EQ(m.method, 4);
      }
    }
  }
}

TEST(ArjHeaderTest, RefusesDamageClearly) {
  ScratchDir dir;
  std::string good = MadeByArj(dir, "m0");
  ArjArchive a;
  std::string error;
  ASSERT_TRUE(ReadArjHeaders(good, &a, &error)) << error;
  size_t firstData = a.members[0].dataOffset;
  std::string flipped = good;
  flipped[20] ^= 0x01;  // inside the main header
  struct Case {
    std::string name, bytes, says;
  } cases[] = {
      {"empty", "", "ends without its end header"},
      {"not ARJ", "PK\x03\x04 and more", "no ARJ header at offset 0"},
      {"main header cut", good.substr(0, 20), "runs past the end"},
      {"header CRC", flipped, "CRC does not match at offset 0"},
      {"member data cut", good.substr(0, firstData + 10), "runs past the end of the archive"},
      {"end header missing", good.substr(0, good.size() - 4), "ends without its end header"},
      {"end header cut", good.substr(0, good.size() - 1), "ends without its end header"},
      {"bytes after the end", good + "x", "bytes after the ARJ end header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_FALSE(ReadArjHeaders(c.bytes, &a, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(a.members.empty());
  }
}

// Every cut of a real archive short of its whole length is refused: a reader that
// accepted one would let a truncated upload pass for a whole one.
TEST(ArjHeaderTest, EveryTruncationIsRefused) {
  ScratchDir dir;
  std::string good = MadeByArj(dir, "m1");
  ArjArchive a;
  std::string error;
  for (size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(ReadArjHeaders(good.substr(0, size), &a, &error)) << size;
}

}  // namespace
}  // namespace codecs
