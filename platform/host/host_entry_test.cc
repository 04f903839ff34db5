/*
 * Checks the path arithmetic, the calls on single entries, the removal of a tree and the walk
 * through one, on real files in scratch directories. std::filesystem acts as second witness: it
 * gives the expected paths and looks at entries independently of the calls under test. Links run
 * through the cases, and what they lead to lies outside the tree being removed or walked, so that
 * following one would show.
 */
#include "platform/host/host_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/host/held_dir.h"
#include "platform/host/host_tree.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(HostEntryTest, AbsolutePathJoinsTheCurrentDirectoryOnly) {
  std::string cwd = fs::current_path().string();
  // ".." here and "./" below come back as they were: making a path absolute does not tidy it,
  // which is LexicallyNormalPath's part.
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
  // A file in a subdirectory makes the removal go down more than one level, with DIRLINK still in
  // the tree beside it.
  dir.Write("tree/SUB/GONE", "gone");
  ASSERT_TRUE(dos::RemoveHostFile(dir.Path("tree/FILELINK")));
  EXPECT_FALSE(dos::RemoveHostFile(dir.Path("tree/FILELINK")));
  dos::RemoveHostTree(dir.Path("tree"));
  // symlink_status looks at the name itself; following it would take a dangling link left there
  // for nothing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path("tree"))));
  EXPECT_TRUE(fs::exists(dir.Path("outside/KEEP")));  // nothing behind a link is touched
}

// The path arithmetic gives what std::filesystem gives, to the byte.
TEST(HostEntryTest, PathArithmeticAsTheStandardLibraryDoesIt) {
  // The list holds the edges: runs of '/', ".." above the root or above the start of a relative
  // path, and endings in '/', "." or "..", where the trailing '/' is decided.
  for (const char* path : {"", "a", "/", "/a", "a/b", "a/b/", "a//b", "/a/b/../c", "a/./b/", "a/.", "a/..", "a/b/..",
                           "../a", "../../a/..", "/../a", "/..", ".", "./", "..", "../", "a/../../b", "//a//b//",
                           "/srv/bbs/TEMPMVX/.hJ2k"}) {
    EXPECT_EQ(dos::LexicallyNormalPath(path), fs::path(path).lexically_normal().string()) << path;
    EXPECT_EQ(dos::HostParentDir(path), fs::path(path).parent_path().string()) << path;
  }
  EXPECT_EQ(dos::JoinHostPath("", "x"), "x");
  EXPECT_EQ(dos::JoinHostPath("/a/", "x"), "/a/x");
  EXPECT_EQ(dos::JoinHostPath("/a", ""), "/a/");
}

// Kinds and sizes with and without following a link; a copy keeps data and mode and
// never writes over what is there; a directory goes only when empty.
TEST(HostEntryTest, StatsCopiesAndRemovesEntries) {
  testkit::ScratchDir dir;
  std::string file = dir.Write("F.TXT", "twelve bytes");
  // 0440 takes the owner's write away; ownerWrites and the mode of the copy are checked against it
  // below.
  ASSERT_EQ(chmod(file.c_str(), 0440), 0);
  ASSERT_TRUE(dos::MakeHostLink(file, dir.Path("LINK")));
  EXPECT_EQ(dos::StatHost(dir.Path("LINK")).kind, dos::HostKind::kLink);
  dos::HostStat through = dos::StatHost(dir.Path("LINK"), true);
  EXPECT_EQ(through.kind, dos::HostKind::kFile);
  EXPECT_EQ(through.size, 12u);
  EXPECT_FALSE(through.ownerWrites);
  EXPECT_EQ(dos::StatHost(dir.path).kind, dos::HostKind::kDirectory);
  std::string reason;
  EXPECT_EQ(dos::StatHost(dir.Path("NONE"), false, &reason).kind, dos::HostKind::kNone);
  EXPECT_EQ(reason, "No such file or directory");
  uint64_t size = 0;
  EXPECT_TRUE(dos::HostFileSize(dir.Path("LINK"), &size));
  EXPECT_EQ(size, 12u);
  EXPECT_FALSE(dos::HostFileSize(dir.path, &size));
  EXPECT_TRUE(dos::SameHostEntry(dir.Path("LINK"), file));
  // Equal paths are not enough: with nothing there stat fails and the answer is false.
  EXPECT_FALSE(dos::SameHostEntry(dir.Path("NONE"), dir.Path("NONE")));

  ASSERT_TRUE(dos::CopyHostFile(file, dir.Path("COPY"), &reason)) << reason;
  EXPECT_EQ(dir.Read("COPY"), "twelve bytes");
  // The copy is created with owner write alone, so 0440 shows that the source's mode was set
  // afterwards.
  EXPECT_EQ(fs::status(dir.Path("COPY")).permissions(), fs::perms(0440));
  dir.Write("TAKEN", "keep");
  // The open fails here, before there is a new file to clean up, so TAKEN keeps its content.
  EXPECT_FALSE(dos::CopyHostFile(file, dir.Path("TAKEN"), &reason));
  EXPECT_EQ(reason, "File exists");
  EXPECT_EQ(dir.Read("TAKEN"), "keep");

  dir.Write("SUB/IN", "x");
  EXPECT_FALSE(dos::RemoveHostEntry(dir.Path("SUB")));
  EXPECT_TRUE(dos::RemoveHostEntry(dir.Path("SUB/IN")));
  EXPECT_TRUE(dos::RemoveHostEntry(dir.Path("SUB")));
  EXPECT_TRUE(dos::RemoveHostEntry(dir.Path("LINK")));
  EXPECT_TRUE(fs::exists(file));
  // A plain file in the way gives the same empty reason as a directory would, since mkdir reports
  // EEXIST for both.
  EXPECT_FALSE(dos::MakeHostDir(dir.Path("F.TXT"), &reason));
  EXPECT_EQ(reason, "");  // taken: the caller may try another name
}

// A walk lists each directory before what it holds and never goes through a link; the
// bytes below count regular files only.
TEST(HostEntryTest, WalksATreeWithoutFollowingLinks) {
  testkit::ScratchDir dir;
  dir.Write("outside/BIG", std::string(1000, 'x'));
  dir.Write("tree/A.TXT", "aaa");
  dir.Write("tree/SUB/DEEP/B.TXT", "bbbbb");
  ASSERT_TRUE(dos::MakeHostLink(dir.Path("outside"), dir.Path("tree/SUB/OUT")));
  std::vector<dos::HostTreeEntry> entries;
  std::string reason;
  ASSERT_TRUE(dos::WalkHostTree(dir.Path("tree"), &entries, &reason)) << reason;
  std::vector<std::string> seen;
  for (auto& e : entries) {
    EXPECT_EQ(e.hostPath, dir.Path("tree/" + e.relative));
    seen.push_back(e.relative + (e.kind == dos::HostKind::kDirectory ? "/" : e.kind == dos::HostKind::kLink ? "@" : ""));
  }
  // Gives the place in the list, or the list's size for a name not in it, so "less than 5" below
  // means present.
  auto at = [&](const std::string& name) { return std::find(seen.begin(), seen.end(), name) - seen.begin(); };
  // A.TXT, SUB, DEEP, B.TXT and OUT; neither the root nor BIG behind the link is listed.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_LT(at("SUB/"), at("SUB/DEEP/"));
  EXPECT_LT(at("SUB/DEEP/"), at("SUB/DEEP/B.TXT"));
  EXPECT_LT(at("SUB/OUT@"), 5);
  EXPECT_LT(at("A.TXT"), 5);
  // 3 bytes of A.TXT and 5 of B.TXT; following OUT would add 1000.
  EXPECT_EQ(dos::HostBytesBelow(dir.Path("tree")), 8u);
  EXPECT_EQ(dos::HostBytesBelow(dir.Path("tree/A.TXT")), 3u);
  EXPECT_EQ(dos::HostBytesBelow(dir.Path("tree/SUB/OUT")), 0u);
  EXPECT_FALSE(dos::WalkHostTree(dir.Path("none"), &entries, &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
