#include "dosbin/lha_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/hand_made_archives.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace dosbin {
namespace {

// The stored case comes back inside the staging directory; a link the unpack left there
// (an upload's "docs" leading out of it) is renamed itself at most, never followed.
TEST(LzhNames, StoredCaseBackNeverThroughALink) {
  testkit::ScratchDir dir;
  dir.Write("UP.LZH", testkit::StoredLzh({{"README.TXT", "r"}, {"SUB/NOTE.TXT", "n"}, {"DOCS/KEY.TXT", "k"}}));
  dir.Write("staging/readme.txt", "r");
  dir.Write("staging/sub/note.txt", "n");
  dir.Write("outside/key.txt", "k");
  fs::create_directory_symlink(dir.Path("outside"), dir.Path("staging/docs"));
  RestoreLzhNames(dir.Path("UP.LZH"), dir.Path("staging"));
  EXPECT_EQ(dir.Read("staging/README.TXT"), "r");
  EXPECT_EQ(dir.Read("staging/SUB/NOTE.TXT"), "n");
  EXPECT_TRUE(fs::is_symlink(dir.Path("staging/DOCS")));
  EXPECT_TRUE(fs::exists(dir.Path("outside/key.txt")));
  EXPECT_FALSE(fs::exists(dir.Path("outside/KEY.TXT")));
}

}  // namespace
}  // namespace dosbin
