#include "platform/host/host_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/process_control.h"
#include "platform/host/write_limit.h"
#include "testkit/scratch_dir.h"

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

// A directory handed down to one captured program is its descriptor 3 (also when it is
// descriptor 3 here, close-on-exec as every handle of a job is), the program starts below
// it, and no other descriptor this process let programs inherit reaches it.
TEST(HostProcess, ADirectoryHandedDownIsTheOnlyDescriptorTheProgramGets) {
  testkit::ScratchDir dir;
  std::filesystem::create_directories(dir.path + "/Held/Sub");
  const int held = open((dir.path + "/Held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const int inheritable = fcntl(held, F_DUPFD, 20);
  ASSERT_GE(inheritable, 20);
  auto run = [&](int handDown, std::vector<std::string> argv) {
    dos::CapturedCommand command;
    command.argv = std::move(argv);
    command.workDirFd = held;
    command.workDir = "Sub";
    command.handDown = handDown;
    return dos::RunCaptured(command);
  };
  EXPECT_EQ(run(held, {"readlink", "/proc/self/fd/3"}).output, dir.path + "/Held\n");
  EXPECT_EQ(run(held, {"pwd", "-P"}).output, dir.path + "/Held/Sub\n");
  EXPECT_EQ(run(held, {"test", "-e", "/proc/self/fd/" + std::to_string(inheritable)}).exitCode, 1);
  EXPECT_EQ(run(-1, {"test", "-e", "/proc/self/fd/" + std::to_string(inheritable)}).exitCode, 0);
  const int saved = fcntl(3, F_DUPFD_CLOEXEC, 40);  // -1: descriptor 3 was not open
  const int savedFlags = saved >= 0 ? fcntl(3, F_GETFD) : 0;
  ASSERT_EQ(dup3(held, 3, O_CLOEXEC), 3);
  EXPECT_EQ(run(3, {"readlink", "/proc/self/fd/3"}).output, dir.path + "/Held\n");
  if (saved >= 0) {
    dup3(saved, 3, savedFlags & FD_CLOEXEC ? O_CLOEXEC : 0);
    close(saved);
  } else {
    close(3);
  }
  close(inheritable);
  close(held);
}

}  // namespace
