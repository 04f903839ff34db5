/*
 * Builds a small tree with two links out of it, then checks the listing, a read of one listed file
 * and the error messages.
 */
#include "platform/host/host_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Regular files only, in name order a directory at a time, whatever the name; a link is
// neither listed, walked nor read through.
TEST(HostTreeTest, ListsRegularFilesNeverThroughALink) {
  testkit::ScratchDir dir;
  dir.Write("tree/b.txt", "b");
  dir.Write("tree/A long name.text", "a");
  dir.Write("tree/SUB/C.TXT", "c");
  dir.Write("outside/SECRET", "secret");
  fs::create_directory_symlink(dir.Path("outside"), dir.Path("tree/LINKDIR"));
  fs::create_symlink(dir.Path("outside/SECRET"), dir.Path("tree/LINK.TXT"));
  std::vector<dos::HostTreeFile> files;
  std::string error;
  ASSERT_TRUE(dos::ListHostFiles(dir.Path("tree"), &files, &error)) << error;
  std::vector<std::string> relative;
  for (auto& f : files) relative.push_back(f.relative);
  // In byte order A (0x41) comes before S (0x53), and S before b (0x62).
  EXPECT_EQ(relative, (std::vector<std::string>{"A long name.text", "SUB/C.TXT", "b.txt"}));
  std::string data;
  ASSERT_TRUE(dos::ReadHostFile(files[1].hostPath, &data, &error)) << error;
  EXPECT_EQ(data, "c");
  // The link leads to a readable file, so the refusal comes from the link itself.
  EXPECT_FALSE(dos::ReadHostFile(dir.Path("tree/LINK.TXT"), &data, &error));
  EXPECT_EQ(error, "cannot read " + dir.Path("tree/LINK.TXT"));
  EXPECT_FALSE(dos::ListHostFiles(dir.Path("missing"), &files, &error));
  // Searching back from 0 matches only at the start; the reason after the colon is the host's.
  EXPECT_EQ(error.rfind("cannot read " + dir.Path("missing") + ": ", 0), 0u) << error;
}

}  // namespace
