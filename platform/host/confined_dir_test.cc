/*
 * Exercises path cleaning and the confined file operations on a real scratch directory. The
 * fixture sets a destination beside a directory called outside, and the tests plant links from the
 * first to the second. They then check both the result of each call and what lies on disk
 * afterwards: the outside directory must be unchanged, and no temporary name may be left in the
 * destination. Expected error texts tie a refusal to its cause, so that a call failing for another
 * reason does not pass.
 */
#include "platform/host/confined_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_file.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The cases cover climbing parts, absolute paths, drive letters with and without a separator, and
// both separators mixed. A doubled leading backslash just gives empty parts, so the server name
// stays as an ordinary first directory.
TEST(ConfinedPathTest, DropsWhatWouldLeaveTheDestination) {
  struct Case {
    const char* stored;
    const char* confined;
  } cases[] = {
      {"../x", "x"},          {"/x", "x"},          {"C:\\x", "x"},           {"C:x", "x"},
      {"a/../../b", "a/b"},   {"\\\\srv\\x", "srv/x"}, {"./a/./b", "a/b"},     {"a\\b/c", "a/b/c"},
      {"..", ""},             {"C:\\", ""},         {"/", ""},               {"name", "name"},
  };
  for (auto& c : cases) EXPECT_EQ(dos::ConfinedPath(c.stored), c.confined) << c.stored;
}

class ConfinedDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dest = dir.path + "/dest";
    outside = dir.path + "/outside";
    fs::create_directory(dest);
    fs::create_directory(outside);
    std::string error;
    ASSERT_TRUE(out.Open(dest, &error)) << error;
  }
  bool OutsideIsEmpty() const { return fs::is_empty(outside); }

  // Declared before `out`, so it is destroyed after it: the destination's descriptor is closed
  // before the scratch directory goes.
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string dest, outside;
  dos::ConfinedDir out;
};

TEST_F(ConfinedDirTest, WritesBelowTheDestinationMakingItsDirectories) {
  std::string error;
  ASSERT_TRUE(out.WriteFile("A/B/C.TXT", "abc", 600000000, &error)) << error;
  EXPECT_EQ(dir.Read("dest/A/B/C.TXT"), "abc");
  time_t mtime = 0;
  ASSERT_TRUE(dos::GetModificationTime(dest + "/A/B/C.TXT", &mtime));
  EXPECT_EQ(mtime, 600000000);
  // The iterator leaves out "." and "..", so a count of 1 means the file alone, with no temporary
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dest + "/A/B"), fs::directory_iterator()), 1);
}

TEST_F(ConfinedDirTest, RefusesPartsThatLeaveOrLeadNowhere) {
  // "/x" and "a//b" fail through an empty part, the others through "." or "..".
  for (const char* path : {"../x", "a/../../x", "/x", "a//b", ".", "a/."}) {
    std::string error;
    EXPECT_FALSE(out.WriteFile(path, "x", -1, &error)) << path;
    EXPECT_NE(error.find("does not stay inside"), std::string::npos) << path << ": " << error;
  }
  EXPECT_TRUE(OutsideIsEmpty());
  // Also shows that the parts are checked before any is made: "a/../../x" must not leave an "a"
  // behind.
  EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(ConfinedDirTest, NeverWritesThroughALinkedDirectory) {
  fs::create_directory_symlink(outside, dest + "/LINKDIR");
  fs::create_directory(dest + "/REAL");
  fs::create_directory_symlink(outside, dest + "/REAL/INNER");
  struct Case {
    const char* path;
    bool directory;
  } cases[] = {
      {"LINKDIR/X.TXT", false},  // a link planted in the destination as the first part
      {"REAL/INNER/X.TXT", false},  // a link as an intermediate directory
      {"REAL/INNER/SUB", true},
      {"LINKDIR", true},
  };
  for (auto& c : cases) {
    std::string error;
    // The two calls treat the last part differently: MakeDirectory opens it too, so the bare
    // "LINKDIR" is refused, while WriteFile would only use it as the name to replace.
    bool ok = c.directory ? out.MakeDirectory(c.path, -1, &error) : out.WriteFile(c.path, "x", -1, &error);
    EXPECT_FALSE(ok) << c.path;
    EXPECT_NE(error.find("is a link or not a directory"), std::string::npos) << c.path << ": " << error;
  }
  std::string from = dir.path + "/MOVED";
  dir.Write("MOVED", "moved");
  std::string error;
  EXPECT_FALSE(out.MoveIn("LINKDIR/MOVED", from, &error));
  // The walk fails before the rename is tried, so the source has to be where it was.
  EXPECT_TRUE(fs::exists(from));
  EXPECT_TRUE(OutsideIsEmpty());
}

TEST_F(ConfinedDirTest, AFileNamedAsALinkReplacesTheLinkNotItsTarget) {
  dir.Write("outside/VICTIM", "untouched");
  fs::create_symlink(outside + "/VICTIM", dest + "/LINK.TXT");
  std::string error;
  ASSERT_TRUE(out.WriteFile("LINK.TXT", "new", -1, &error)) << error;
  EXPECT_EQ(dir.Read("outside/VICTIM"), "untouched");
  // symlink_status looks at the entry itself; a plain status would follow a link and pass for a
  // link to a regular file too.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest + "/LINK.TXT")));
  EXPECT_EQ(dir.Read("dest/LINK.TXT"), "new");

  // The same for MoveIn, which renames straight onto the name instead of going through a temporary
  // file.
  fs::create_symlink(outside + "/VICTIM", dest + "/LINK2.TXT");
  dir.Write("MOVED", "moved");
  ASSERT_TRUE(out.MoveIn("LINK2.TXT", dir.path + "/MOVED", &error)) << error;
  EXPECT_EQ(dir.Read("outside/VICTIM"), "untouched");
  EXPECT_EQ(dir.Read("dest/LINK2.TXT"), "moved");
}

TEST_F(ConfinedDirTest, AFailedWriteLeavesNoTemporary) {
  fs::create_directory(dest + "/BUSY");
  dir.Write("dest/BUSY/KEEP", "kept");
  std::string error;
  EXPECT_FALSE(out.WriteFile("BUSY", "x", -1, &error));  // a directory of that name stays
  // BUSY is the one entry expected; a second would be a temporary file left by the failed write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 1);
  EXPECT_EQ(dir.Read("dest/BUSY/KEEP"), "kept");
}

TEST_F(ConfinedDirTest, RenamesInPlaceNeverThroughALink) {
  fs::create_directory(dest + "/SUB");
  dir.Write("dest/SUB/OLD.TXT", "old");
  fs::create_directory_symlink(outside, dest + "/LINKDIR");
  dir.Write("outside/OLD.TXT", "outside");
  std::string error;
  ASSERT_TRUE(out.Rename("SUB/OLD.TXT", "NEW.TXT", &error)) << error;
  // A directory can be renamed as well, and takes NEW.TXT along with it.
  ASSERT_TRUE(out.Rename("SUB", "DIR", &error)) << error;
  EXPECT_EQ(dir.Read("dest/DIR/NEW.TXT"), "old");
  EXPECT_FALSE(fs::exists(dest + "/SUB"));
  // Here the link is a part on the way, so the walk refuses it; two lines further down it is the
  // last part, which is never opened and may be renamed.
  EXPECT_FALSE(out.Rename("LINKDIR/OLD.TXT", "NEW.TXT", &error));
  EXPECT_NE(error.find("is a link or not a directory"), std::string::npos) << error;
  ASSERT_TRUE(out.Rename("LINKDIR", "LINK2", &error)) << error;  // the link itself
  EXPECT_TRUE(fs::is_symlink(dest + "/LINK2"));
  EXPECT_EQ(dir.Read("outside/OLD.TXT"), "outside");
  for (const char* bad : {"", ".", "..", "A/B"}) EXPECT_FALSE(out.Rename("DIR", bad, &error)) << bad;
  // Rename walks with `make` off, so a missing directory is an error and is not created.
  EXPECT_FALSE(out.Rename("MISSING/X", "Y", &error));
  EXPECT_FALSE(fs::exists(dest + "/MISSING"));
  EXPECT_TRUE(fs::exists(dest + "/DIR/NEW.TXT"));
  EXPECT_TRUE(out.Holds("DIR/NEW.TXT"));
  EXPECT_TRUE(out.Holds("LINK2"));               // the link itself
  EXPECT_FALSE(out.Holds("LINK2/OLD.TXT"));      // never what lies behind it
  EXPECT_FALSE(out.Holds("DIR/OLD.TXT"));
  // A new name that climbs, from a directory that is there.
  EXPECT_FALSE(out.Rename("DIR/NEW.TXT", "../../OUT.TXT", &error));
  EXPECT_TRUE(fs::exists(dest + "/DIR/NEW.TXT"));
  EXPECT_FALSE(fs::exists(dir.path + "/OUT.TXT"));
}

// The names in the destination's top directory, sorted.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  // directory_iterator gives no set order, so the names are sorted to compare them with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// A file written in pieces keeps its name untouched (an earlier file of that name stays
// until it is replaced whole) and takes it with its date at Commit; one never committed
// leaves nothing.
TEST_F(ConfinedDirTest, AFileInPiecesTakesItsNameOnlyAtCommit) {
  std::string error;
  ASSERT_TRUE(out.WriteFile("SUB/A.TXT", "earlier", -1, &error)) << error;
  {
    dos::ConfinedFile file;
    ASSERT_TRUE(out.OpenFile("SUB/A.TXT", 600000000, &file, &error)) << error;
    std::string whole;
    for (int i = 0; i < 50; ++i) {
      // Sizes run from 0 (i = 0) to 69683 (i = 17), then wrap: i = 18 gives 73782 % 70000 = 3782.
      // So an empty piece, small ones and large ones are all written, and the changing letter
      // shows up pieces lost or out of order.
      const std::string piece(i * 4099 % 70000, static_cast<char>('a' + i % 26));
      ASSERT_TRUE(file.Write(piece.data(), piece.size(), &error)) << error;
      whole += piece;
    }
    // Read while the new file is still open: the earlier contents must be whole, though all pieces
    // have been written.
    EXPECT_EQ(dir.Read("dest/SUB/A.TXT"), "earlier");
    EXPECT_EQ(Names(dest + "/SUB").size(), 2u);  // the file and its temporary name
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(dir.Read("dest/SUB/A.TXT"), whole);
  }
  time_t mtime = 0;
  ASSERT_TRUE(dos::GetModificationTime(dest + "/SUB/A.TXT", &mtime));
  EXPECT_EQ(mtime, 600000000);
  {
    // The block ends without a Commit, so the destructor has to remove the temporary file; the
    // list after it must hold A.TXT alone.
    dos::ConfinedFile file;
    ASSERT_TRUE(out.OpenFile("SUB/B.TXT", -1, &file, &error)) << error;
    ASSERT_TRUE(file.Write("never", 5, &error)) << error;
  }
  EXPECT_EQ(Names(dest + "/SUB"), std::vector<std::string>{"A.TXT"});
}

// A link put where the temporary name is while the file is written is not written through,
// and does not take the file's name.
TEST_F(ConfinedDirTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  dir.Write("outside/VICTIM", "untouched");
  std::string error;
  dos::ConfinedFile file;
  ASSERT_TRUE(out.OpenFile("A.TXT", -1, &file, &error)) << error;
  ASSERT_TRUE(file.Write("first ", 6, &error)) << error;
  const std::vector<std::string> names = Names(dest);
  // A.TXT does not exist before Commit, so the single name here is the temporary one.
  ASSERT_EQ(names.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  ASSERT_EQ(names[0].rfind(".mvtmp-", 0), 0u) << names[0];
  fs::remove(dest + "/" + names[0]);
  fs::create_symlink(outside + "/VICTIM", dest + "/" + names[0]);
  // The write is expected to succeed although the temporary name now belongs to the link; VICTIM's
  // contents below show that nothing went through it.
  const std::string more(100000, 'm');
  ASSERT_TRUE(file.Write(more.data(), more.size(), &error)) << error;
  EXPECT_FALSE(file.Commit(&error));
  EXPECT_NE(error.find("cannot rename a temporary file onto"), std::string::npos) << error;
  EXPECT_EQ(dir.Read("outside/VICTIM"), "untouched");
  // Checked while `file` is still alive: the failed Commit itself must have cleared the temporary
  // name, planted link included.
  EXPECT_TRUE(fs::is_empty(dest));
}

}  // namespace
