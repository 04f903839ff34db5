#include "ground/helpers.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "testkit/files.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

TEST(Helpers, TextsAndNames) {
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("C:\\A\\"), "C:\\A\\");
  EXPECT_EQ(AddBackslash("C:"), "C:\\");
  EXPECT_EQ(StripBackslash("C:\\"), "C:");
  EXPECT_EQ(StripBackslash("AB"), "AB");
  EXPECT_EQ(TrimLeft("  a b "), "a b ");
  EXPECT_EQ(TrimLeft("\ta"), "\ta");
  EXPECT_EQ(ConfigValue("tzip"), "zip");
  EXPECT_EQ(ConfigValue("T   zip  "), "zip  ");
  EXPECT_EQ(ConfigValue(""), "");
  EXPECT_EQ(PadName("DATA.ZIP"), "DATA.ZIP     ");
  EXPECT_EQ(RightAligned(5, 3), "  5");
  EXPECT_EQ(RightAligned(12345, 3), "12345");
}

TEST(Helpers, FileExistsWantsReadAndWrite) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("RW.TXT", "x");
  dir.Write("RO.TXT", "x");
  testkit::MakeReadOnly("RO.TXT");
  mkdir("SUB", 0755);
  EXPECT_TRUE(FileExists("RW.TXT"));
  EXPECT_FALSE(FileExists("RO.TXT"));
  EXPECT_FALSE(FileExists("SUB"));
  EXPECT_FALSE(FileExists("MISSING"));
  EXPECT_FALSE(FileExists(""));
}

TEST(State, TextsAreCutAtTheirWidth) {
  ResetProgramState();
  S.CurrentArchive = "ABCDEFGHIJKLMNOP";
  EXPECT_EQ(S.CurrentArchive, "ABCDEFGHIJKL");
  S.ArchiveDir = std::string(60, 'a');
  S.ArchiveDir += std::string(20, 'b');
  EXPECT_EQ(S.ArchiveDir.size(), 67u);
  ConfigList list;
  for (int i = 0; i < 501; ++i) list.Add(std::string(80, 'x'));
  EXPECT_EQ(list.Count(), 500);
  EXPECT_EQ(list[500].size(), 76u);
}

}  // namespace
}  // namespace morvel
