#include "drivers/command_runner.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

// The work directory is emptied by its full path: one that cannot be made current leaves
// the directory that is current (the area) as it was.
TEST(ClearWorkDir, EmptiesTheWorkDirectoryAndNothingElse) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  ResetProgramState();
  dir.Write("UPLOAD.ZIP", "kept");
  dir.Write("TEMPMVX/MEMBER.TXT", "gone");
  S.TempDir = dos::CurrentDir() + "\\MISSING";
  ClearWorkDir();
  EXPECT_EQ(dir.Read("UPLOAD.ZIP"), "kept");
  std::string area = dos::CurrentDir();
  S.TempDir = area + "\\TEMPMVX";
  ClearWorkDir();
  EXPECT_EQ(dos::HostEntryNames(S.TempDir).size(), 0u);
  EXPECT_EQ(dir.Read("UPLOAD.ZIP"), "kept");
  ASSERT_EQ(dos::ChangeDir(area), 0);
}

}  // namespace
}  // namespace morvel
