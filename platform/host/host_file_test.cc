/*
 * Exercises the pending file against a real scratch directory, checking both the contents and the
 * list of names left behind. The tests cover a commit, an abandoned write, failed opens and
 * renames, a given date and a swapped temporary file. Listing the directory afterwards is what
 * shows that no temporary file stays.
 */
#include "platform/host/host_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  // The iterator promises no order, so the tests compare whole lists only where at most one name
  // is expected.
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(HostFileTest, TheFinalNameAppearsOnlyOnCommitAndWhole) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string final = dir.path + "/OUT.LZH", error;
  // Larger than the 64 KiB buffer, so these bytes reach the temporary file before Commit while the
  // final name is still absent.
  std::string big(200000, 'x');
  {
    dos::PendingHostFile out;
    ASSERT_TRUE(out.Open(final, &error)) << error;
    ASSERT_TRUE(out.Write(big.data(), big.size(), &error)) << error;
    EXPECT_FALSE(fs::exists(final));
    ASSERT_EQ(Entries(dir.path).size(), 1u);
    EXPECT_EQ(Entries(dir.path)[0][0], '.');  // no DOS search lists the temporary file
    ASSERT_TRUE(out.Write("end", 3, &error)) << error;
    // The last three bytes are still buffered, yet Size() counts them; reading the file back shows
    // that Commit drained them.
    EXPECT_EQ(out.Size(), big.size() + 3);
    ASSERT_TRUE(out.Commit(&error)) << error;
  }
  EXPECT_EQ(dir.Read("OUT.LZH"), big + "end");
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"OUT.LZH"});
}

TEST(HostFileTest, AnAbandonedWriteLeavesNeitherNameNorTemporary) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string error;
  {
    dos::PendingHostFile out;
    ASSERT_TRUE(out.Open(dir.path + "/OUT.ZOO", &error)) << error;
    ASSERT_TRUE(out.Write("half", 4, &error)) << error;
  }
  // Leaving the block without Commit ran the destructor, which removed the temporary file.
  EXPECT_TRUE(Entries(dir.path).empty());
}

TEST(HostFileTest, AFailedRenameLeavesTheOldFileAndNoTemporary) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  fs::create_directory(dir.path + "/TARGET");
  dir.Write("TARGET/KEEP", "kept");
  std::string error;
  // A directory that is not empty cannot be replaced by a file.
  EXPECT_FALSE(dos::WriteHostFileWhole(dir.path + "/TARGET", "new", &error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"TARGET"});
  EXPECT_EQ(dir.Read("TARGET/KEEP"), "kept");
}

TEST(HostFileTest, ReplacesAnOldFileWhole) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("LIST.BBS", "old contents, longer than the new");
  std::string error;
  ASSERT_TRUE(dos::WriteHostFileWhole(dir.path + "/LIST.BBS", "new", &error)) << error;
  EXPECT_EQ(dir.Read("LIST.BBS"), "new");
  EXPECT_EQ(Entries(dir.path).size(), 1u);
}

TEST(HostFileTest, AMissingDirectorySaysSoAndCreatesNothing) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string error;
  EXPECT_FALSE(dos::WriteHostFileWhole(dir.path + "/NODIR/OUT", "x", &error));
  // The open fails with ENOENT, not EEXIST, so no other temporary name is tried.
  EXPECT_NE(error.find("cannot create a temporary file beside"), std::string::npos) << error;
  EXPECT_TRUE(Entries(dir.path).empty());
}

TEST(HostFileTest, CommitSetsTheDateGiven) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string final = dir.path + "/DATED", error;
  dos::PendingHostFile out;
  ASSERT_TRUE(out.Open(final, &error)) << error;
  // Finish applies the date when committing, so it may be set after Open, and even with nothing
  // written.
  out.SetModificationTime(500000000);
  ASSERT_TRUE(out.Commit(&error)) << error;
  time_t mtime = 0;
  ASSERT_TRUE(dos::GetModificationTime(final, &mtime));
  EXPECT_EQ(mtime, 500000000);
}

// A link put at the temporary name while the file is written (where the area's owner can
// reach it) is never placed, whether the name was free or held the file it replaces.
TEST(HostFileTest, ALinkPlantedAtTheTemporaryNameIsNotPlaced) {
  for (const bool replacing : {false, true}) {
    testkit::ScratchDir dir{testkit::Cwd::kEnter};
    dir.Write("VICTIM", "untouched");
    fs::create_directory(dir.path + "/AREA");
    const std::string target = dir.path + "/AREA/NEW.ZIP";
    dos::Placement placement{target, "", ""};
    if (replacing) {
      dir.Write("AREA/NEW.ZIP", "old");
      // Taken after "old" is written, since size and time are part of the identity.
      placement.replaces = dos::FileIdentity(target);
    }
    std::string error;
    dos::PendingHostFile out;
    ASSERT_TRUE(out.Open(target, &error)) << error;
    ASSERT_TRUE(out.Write("new", 3, &error)) << error;
    std::string temp;
    // The temporary name holds a random tag, so it is found by its leading dot.
    for (const std::string& name : Entries(dir.path + "/AREA"))
      if (name[0] == '.') temp = dir.path + "/AREA/" + name;
    ASSERT_FALSE(temp.empty());
    // The open descriptor keeps the removed file alive, so Finish still writes "new" there and not
    // through the link. The link has an inode of its own, and that mismatch makes Finish refuse
    // before Place is reached.
    fs::remove(temp);
    fs::create_symlink(dir.path + "/VICTIM", temp);
    bool aside = false;
    EXPECT_FALSE(out.CommitPlaced(placement, &aside, &error)) << replacing;
    EXPECT_FALSE(aside);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(target))) << replacing;
    // Discard unlinks the link at the temporary name, not its target, so just the old archive, if
    // there was one, remains.
    EXPECT_EQ(Entries(dir.path + "/AREA"), replacing ? std::vector<std::string>{"NEW.ZIP"} : std::vector<std::string>{});
    if (replacing) EXPECT_EQ(dir.Read("AREA/NEW.ZIP"), "old");
    EXPECT_EQ(dir.Read("VICTIM"), "untouched");
  }
}

}  // namespace
