#include "dosbin/zip_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dosbin/unpack_own.h"
#include "testkit/hand_made_archives.h"
#include "testkit/reducer.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace dosbin {
namespace {

using testkit::PackedMember;

PackedMember Stored(const std::string& name, const std::string& data, uint16_t flags = 0) {
  return {name, 0, data, data, flags};
}

// Paths below `dir`, '/' after a directory, as their bytes stand.
std::set<std::string> PathsBelow(const std::string& dir) {
  std::set<std::string> paths;
  for (auto& entry : fs::recursive_directory_iterator(dir))
    paths.insert(fs::relative(entry.path(), dir).string() + (entry.is_directory() ? "/" : ""));
  return paths;
}

bool Unzip(const testkit::ScratchDir& dir, const std::vector<PackedMember>& members, std::string* error) {
  dir.Write("A.ZIP", testkit::ZipArchiveOf(members));
  fs::create_directory(dir.path + "/out");
  UnpackJob job;
  job.archive = dir.path + "/A.ZIP";
  return ZipInto(job, dir.path + "/out", error);
}

// Members made on DOS without the UTF-8 flag come out under what their bytes mean in code
// page 437, a directory's name and a reduced member's too; a flagged name stays as stored.
TEST(ZipNames, NamesWithoutTheFlagAreReadInCodePage437) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string error;
  ASSERT_TRUE(Unzip(dir,
                    {Stored("CAF\x82.TXT", "accent"), Stored("BOX\xC9\xCD\xBB.TXT", "frame"), Stored("D\x82IR/", ""),
                     Stored("D\x82IR/IN\x82.TXT", "inside"), Stored("na\xC3\xAFve.txt", "flagged", 0x0800),
                     {"D\x82IR/R\x82" "D.TXT", 4, testkit::Reduce("reduced text", 4, 32), "reduced text"}},
                    &error))
      << error;
  EXPECT_EQ(PathsBelow(dir.path + "/out"),
            (std::set<std::string>{"CAF\u00e9.TXT", "BOX\u2554\u2550\u2557.TXT", "D\u00e9IR/", "D\u00e9IR/IN\u00e9.TXT",
                                   "D\u00e9IR/R\u00e9D.TXT", "na\u00efve.txt"}));
  EXPECT_EQ(dir.Read("out/D\u00e9IR/IN\u00e9.TXT"), "inside");
  EXPECT_EQ(dir.Read("out/D\u00e9IR/R\u00e9D.TXT"), "reduced text");
}

// Two names unzip shows alike ('+' for both corners) would leave one member over the
// other: the archive is refused instead.
TEST(ZipNames, NamesUnzipShowsAlikeAreRefused) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string error;
  EXPECT_FALSE(Unzip(dir, {Stored("A\xC9.TXT", "left"), Stored("A\xBB.TXT", "right")}, &error));
  EXPECT_NE(error.find("alike"), std::string::npos) << error;
}

}  // namespace
}  // namespace dosbin
