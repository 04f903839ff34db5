/*
 * Tests the size parser, the default limits and the guard that stops an unpack, first by expansion
 * ratio and then by disk reserve. The guard tests pass their limits in directly, setting one limit
 * to 0 so that the other alone decides. Bytes handed to Allow are only announced, not written;
 * real files matter where Allow(0) measures the scratch directory.
 */
#include "dosbin/unpack_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/scratch_dir.h"

namespace dosbin {
namespace {

TEST(UnpackGuardTest, SizeSettings) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t bytes;
  } cases[] = {{"0", true, 0},          {"4096", true, 4096},      {"64K", true, 64 << 10},
               {"256M", true, 256 << 20}, {"2g", true, 2ull << 30}, {"10%", true, 100},
               {"100%", true, 1000},    {"101%", false, 0},        {"", false, 0},
               {"-1", false, 0},        {"12T", false, 0},         {"1.5M", false, 0},
               {"M", false, 0},         {"99999999999999G", false, 0}};
  // The capacity is 1000, so "10%" gives 100. 99999999999999G is refused because its byte count
  // does not fit in 64 bits.
  for (const Case& c : cases) {
    uint64_t bytes = 0;
    EXPECT_EQ(ParseSize(c.text, 1000, &bytes), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

TEST(UnpackGuardTest, DefaultsAreTheSmallerReserveARatioOf200AndA64MbFloor) {
  // A tenth of 1000000 is below 256 MB and wins; a tenth of 100 GB is 10 GB, so the cap wins.
  UnpackLimits small = LimitsFromEnvironment(1000000), big = LimitsFromEnvironment(100ull << 30);
  EXPECT_EQ(small.reserve, 100000u);
  EXPECT_EQ(big.reserve, 256ull << 20);
  EXPECT_EQ(big.maxRatio, 200u);
  EXPECT_EQ(big.ratioFloor, 64ull << 20);
}

// The bytes written count, whatever the headers promised: in this process as they are
// written, a program's as the staging directory holds them.
TEST(UnpackGuardTest, StopsOnTheBytesWrittenBeyondTheRatioAndTheFloor) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  UnpackLimits limits{0, 10, 1000};
  UnpackGuard counted(50, dir.path, limits);
  // Already past 10 times 50, yet allowed: both the ratio and the floor must be exceeded.
  EXPECT_TRUE(counted.Allow(900));
  EXPECT_TRUE(counted.Allow(100));   // 1000: not above the floor
  EXPECT_FALSE(counted.Allow(1));    // above the floor and 10 times 50
  EXPECT_EQ(counted.ExitCode(), kExitExpansionRatio);
  EXPECT_NE(counted.Reason().find("more than 10 times its 50 bytes"), std::string::npos) << counted.Reason();
  // A stop is final: the directory holds no unpacked file yet, but measuring it does not lift the
  // refusal.
  EXPECT_FALSE(counted.Allow(0));

  UnpackGuard measured(200, dir.path, limits);
  std::ofstream(dir.path + "/big", std::ios::binary) << std::string(2000, 'x');
  EXPECT_TRUE(measured.Allow(0));  // 2000 is 10 times 200
  std::ofstream(dir.path + "/more", std::ios::binary) << "y";
  EXPECT_FALSE(measured.Allow(0));
  EXPECT_EQ(measured.ExitCode(), kExitExpansionRatio);
}

TEST(UnpackGuardTest, StopsBeforeTheFreeSpaceFallsBelowTheReserve) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  UnpackGuard none(1, dir.path, {0, 0, 0});
  // With ratio 0, even a million-fold expansion passes.
  EXPECT_TRUE(none.Allow(1 << 20));
  UnpackGuard all(1, dir.path, {UINT64_MAX / 2, 0, 0});
  EXPECT_FALSE(all.Allow(0));
  EXPECT_EQ(all.ExitCode(), kExitDiskReserve);
  EXPECT_NE(all.Reason().find("bytes would stay free on the disk (MORVEL_DISK_RESERVE)"), std::string::npos);
}

// The write at hand counts: 64 MiB above the reserve take a small write, not one of 512 MiB.
TEST(UnpackGuardTest, TheWriteAtHandMustLeaveTheReserve) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  uint64_t available = std::filesystem::space(dir.path).available;
  // Keeps the unsigned subtraction below from wrapping round.
  ASSERT_GT(available, 128ull << 20);
  UnpackLimits limits{available - (64ull << 20), 0, 0};
  UnpackGuard small(1, dir.path, limits);
  EXPECT_TRUE(small.Allow(1 << 20));
  UnpackGuard large(1, dir.path, limits);
  EXPECT_FALSE(large.Allow(512ull << 20));
  EXPECT_EQ(large.ExitCode(), kExitDiskReserve);
}

}  // namespace
}  // namespace dosbin
