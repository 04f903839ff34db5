#include "dosbin/unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>

#include "dosbin/unpack_guard.h"
#include "platform/host/confined_dir.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace dosbin {
namespace {

// An in-process engine in the flow: what it leaves in the staging directory lands in the
// destination under confined names only; a link it makes is dropped; the staging
// directory goes.
TEST(UnpackTest, AnInProcessEngineIsConfinedLikeAHostProgram) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("IN.ARC", "archive bytes");
  fs::create_directory(dir.path + "/OUT");
  fs::create_directory(dir.path + "/ELSEWHERE");
  std::string seen, staging;
  UnpackEngine engine;
  engine.tool = "test";
  engine.ext = ".ARC";
  engine.inProcess = [&](const UnpackJob& job, const std::string& stagingDir, std::string*) {
    seen = job.archive;
    staging = stagingDir;
    fs::create_directories(staging + "/SUB");
    std::ofstream(staging + "/SUB/A.TXT") << "a";
    fs::create_symlink(dir.path + "/ELSEWHERE", staging + "/LINK");
    return true;
  };
  UnpackJob job;
  ASSERT_TRUE(FindArchive(engine, dir.path + "/IN", &job.archive));
  ASSERT_TRUE(TakeDestination(engine, {dir.path + "/OUT/"}, &job));
  EXPECT_EQ(UnpackArchive(engine, job), 0);
  EXPECT_EQ(seen, dir.path + "/IN.ARC");
  // The engine worked inside the destination, beside nothing of the area's.
  EXPECT_EQ(fs::path(staging).parent_path(), fs::path(dir.path + "/OUT"));
  EXPECT_EQ(dir.Read("OUT/SUB/A.TXT"), "a");
  // SUB and SUB/A.TXT: no link, no staging directory.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path + "/OUT"), fs::recursive_directory_iterator()), 2);
}

TEST(UnpackTest, AFailingEngineIsSaidWithTheToolsName) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  UnpackEngine engine;
  engine.tool = "test";
  engine.inProcess = [](const UnpackJob&, const std::string&, std::string* error) {
    *error = "cannot read it";
    return false;
  };
  UnpackJob job{dir.path + "/X", dir.path, {}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(UnpackArchive(engine, job), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "test: cannot read it\n");
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// An in-process engine whose members' headers promise little: the bytes it actually writes
// are what counts, its write beyond the ratio fails, and the flow answers the guard's code
// with its reason, leaving nothing behind.
TEST(UnpackTest, AnInProcessWriteBeyondTheRatioStopsTheUnpack) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("IN.SQZ", std::string(100, 'a'));
  fs::create_directory(dir.path + "/OUT");
  ::setenv("MORVEL_MAX_RATIO", "10", 1);
  ::setenv("MORVEL_RATIO_FLOOR", "0", 1);
  UnpackEngine engine;
  engine.tool = "test";
  std::vector<bool> written;
  engine.inProcess = [&](const UnpackJob&, const std::string& staging, std::string* error) {
    dos::ConfinedDir out;
    if (!out.Open(staging, error)) return false;
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) {
      written.push_back(out.WriteFile(name, std::string(400, '\0'), -1, error));
      if (!written.back()) return false;
    }
    return true;
  };
  UnpackJob job{dir.path + "/IN.SQZ", dir.path + "/OUT", {}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(UnpackArchive(engine, job), kExitExpansionRatio);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "test: abandoned: it expands to more than 10 times its 100 bytes (MORVEL_MAX_RATIO)\n");
  ::unsetenv("MORVEL_MAX_RATIO");
  ::unsetenv("MORVEL_RATIO_FLOOR");
  EXPECT_EQ(written, (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(fs::is_empty(dir.path + "/OUT"));
}

TEST(UnpackTest, MemberNamesArePassedOnOrRefused) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  UnpackEngine engine;
  engine.tool = "test";
  engine.names = MemberNames::kPassedOn;
  UnpackJob job;
  ASSERT_TRUE(TakeDestination(engine, {"A.TXT", "B.TXT"}, &job));
  EXPECT_EQ(job.members, (std::vector<std::string>{"A.TXT", "B.TXT"}));
  engine.names = MemberNames::kRefused;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(TakeDestination(engine, {"A.TXT"}, &job));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "test: extracting single members is not supported here\n");
}

}  // namespace
}  // namespace dosbin
