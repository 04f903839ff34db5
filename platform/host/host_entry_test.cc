#include "platform/host/host_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/held_dir.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(HostEntryTest, AbsolutePathJoinsTheCurrentDirectoryOnly) {
  std::string cwd = fs::current_path().string();
  EXPECT_EQ(dos::AbsoluteHostPath("/srv/bbs/../x"), "/srv/bbs/../x");
  EXPECT_EQ(dos::AbsoluteHostPath("./db/main.cvd"), cwd + "/./db/main.cvd");
}

// Kinds follow a link; a link is made, a file removed, and a second directory of one name refused.
TEST(HostEntryTest, MakesLinksAndRemovesTrees) {
  testkit::ScratchDir dir;
  dir.Write("outside/KEEP", "keep");
  ASSERT_TRUE(dos::MakeHostDir(dir.Path("tree")));
  EXPECT_FALSE(dos::MakeHostDir(dir.Path("tree")));
  ASSERT_TRUE(dos::MakeHostLink(dir.Path("outside"), dir.Path("tree/DIRLINK")));
  ASSERT_TRUE(dos::MakeHostLink(dir.Path("outside/KEEP"), dir.Path("tree/FILELINK")));
  EXPECT_TRUE(dos::IsHostDirectory(dir.Path("tree/DIRLINK")));
  EXPECT_FALSE(dos::IsHostRegularFile(dir.Path("tree/DIRLINK")));
  EXPECT_TRUE(dos::IsHostRegularFile(dir.Path("tree/FILELINK")));
  EXPECT_FALSE(dos::IsHostDirectory(dir.Path("missing")));
  dir.Write("tree/SUB/GONE", "gone");
  ASSERT_TRUE(dos::RemoveHostFile(dir.Path("tree/FILELINK")));
  EXPECT_FALSE(dos::RemoveHostFile(dir.Path("tree/FILELINK")));
  dos::RemoveHostTree(dir.Path("tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path("tree"))));
  EXPECT_TRUE(fs::exists(dir.Path("outside/KEEP")));  // nothing behind a link is touched
}

}  // namespace
