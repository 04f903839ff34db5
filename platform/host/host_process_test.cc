#include "platform/host/host_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/host/process_control.h"
#include "platform/host/write_limit.h"

namespace {

// A program the write limit refuses is ended (SIGKILL, status 0x109) instead of being
// waited for; without a limit it runs to its end.
TEST(HostProcess, AProgramIsEndedOnceTheWriteLimitRefuses) {
  int asked = 0;
  dos::ExecResult killed;
  {
    dos::ScopedWriteLimit limit([&](uint64_t bytes) { return ++asked, bytes != 0; });
    killed = dos::RunHostProgram("/usr/bin/sleep", {"sleep", "600"}, "", true);
  }
  EXPECT_EQ(killed.startError, 0);
  EXPECT_EQ(killed.status, 0x109);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/true", {"true"}, "", true).status, 0);
}

// Standard input is /dev/null unless a file is named.
TEST(HostProcess, StandardInputIsNullUnlessAFileIsNamed) {
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/test", {"test", "-t", "0"}, "", true).status, 1);
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/cmp", {"cmp", "-s", "-", "/dev/null"}, "", true).status, 0);
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/cmp", {"cmp", "-s", "-", "/etc/hostname"}, "/etc/hostname", true).status, 0);
}

// A captured run with a limit is ended at it, with everything it started (its session),
// and says so; one that ends before its limit is not.
TEST(HostProcess, ACapturedRunIsEndedAtItsLimit) {
  dos::CapturedCommand command;
  command.argv = {"timeout", "600", "sleep", "600"};  // a program with a child of its own
  command.program = "/usr/bin/timeout";
  command.limitSeconds = 1;
  dos::CapturedRun run = dos::RunCaptured(command);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.exitCode, 128 + 9);
  command.argv = {"true"};
  command.program = "/usr/bin/true";
  run = dos::RunCaptured(command);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
}

// Started by a parent that ignored SIGCHLD, a program still learns how the programs it
// runs ended: a failure does not read as success.
TEST(HostProcess, AFailureIsSeenWhereTheParentIgnoredChildren) {
  ::signal(SIGCHLD, SIG_IGN);
  dos::KeepChildStatus();
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/false", {"false"}, "", true).status, 1);
  dos::CapturedCommand command;
  command.argv = {"false"};
  EXPECT_EQ(dos::RunCaptured(command).exitCode, 1);
  dos::HostRun run("/usr/bin/false", {"false"});
  EXPECT_EQ(dos::RunAndWait(run).status, 1);
}

}  // namespace
