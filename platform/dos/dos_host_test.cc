/*
 * Exercises the host services against the real null device, scratch directories and the process
 * environment: opening, exclusive creation, changing variables and lookup without regard to case.
 */
#include "platform/dos/dos_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/host/dos_error.h"
#include "platform/host/host_env.h"
#include "testkit/scratch_dir.h"

TEST(DosHost, NulSwallowsWritesAndReadsNothing) {
  dos::DosFile out, in;
  ASSERT_EQ(dos::OpenNul(out, true), 0);
  EXPECT_EQ(dos::Write(out, "gone"), 0);
  ASSERT_EQ(dos::OpenNul(in, false), 0);
  char c;
  // Starts at 1 so that the 0 expected below shows Read stored it.
  size_t got = 1;
  EXPECT_EQ(dos::Read(in, &c, 1, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(dos::IsTerminal(out));
  EXPECT_EQ(dos::Close(out), 0);
  EXPECT_EQ(dos::Close(in), 0);
}

TEST(DosHost, CreateNewRefusesATakenName) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dos::DosFile file;
  ASSERT_EQ(dos::CreateNew(file, "NEW.TMP"), 0);
  EXPECT_EQ(dos::Write(file, "x"), 0);
  EXPECT_EQ(dos::Close(file), 0);
  // The lower-case name resolves to the existing NEW.TMP, so the exclusive open finds it taken.
  EXPECT_EQ(dos::CreateNew(file, "new.tmp"), dos::kAccessDenied);
  EXPECT_EQ(dos::CreateNew(file, "NOSUCH\\NEW.TMP"), dos::kPathNotFound);
  EXPECT_EQ(dir.Read("NEW.TMP"), "x");
}

TEST(DosHost, SetEnvReplacesEveryCaseAndRemovesOnEmpty) {
  // Set through the C library, so that the mixed-case name exists exactly as spelled.
  setenv("DosHostVar", "old", 1);
  dos::SetEnv("DOSHOSTVAR", "new");
  EXPECT_EQ(getenv("DosHostVar"), nullptr);
  EXPECT_STREQ(getenv("DOSHOSTVAR"), "new");
  bool listed = false;
  for (auto& e : dos::Environment()) listed |= e == "DOSHOSTVAR=new";
  EXPECT_TRUE(listed);
  dos::SetEnv("doshostvar", "");
  EXPECT_EQ(getenv("DOSHOSTVAR"), nullptr);
}

TEST(DosHost, FindsHostEntriesWithoutRegardToCase) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("Tool", "#");
  dir.Write("data", "");
  chmod((dir.path + "/Tool").c_str(), 0755);
  EXPECT_EQ(dos::FindHostEntry(dir.path, "Tool"), dir.path + "/Tool");
  // With no exact match on a case-sensitive host, the lookup ignoring case answers with the host's
  // spelling.
  EXPECT_EQ(dos::FindHostEntry(dir.path, "TOOL"), dir.path + "/Tool");
  EXPECT_EQ(dos::FindHostEntry(dir.path, "none"), "");
  EXPECT_TRUE(dos::IsHostExecutable(dir.path + "/Tool"));
  EXPECT_FALSE(dos::IsHostExecutable(dir.path + "/data"));
  // Refused for its type: a directory is not a regular file, whatever its permissions.
  EXPECT_FALSE(dos::IsHostExecutable(dir.path));
}
