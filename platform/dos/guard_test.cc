// The run lock and the program guard at their edges: a hold that is busy for a moment is
// asked again, and a directory beside the area whose name begins like it is not the area.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos/dir_lock.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/program_guard.h"
#include "testkit/scratch_dir.h"

namespace {

// The system call the thread is blocked in, from /proc (-1 when running).
long CurrentSyscall(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  in >> number;
  return number;
}

// The hold is released by another open of the directory only once the run's own attempt
// found it busy and waits to ask again, so the first attempt always fails.
TEST(DirLockTest, AHoldBusyForAMomentIsAskedAgain) {
  testkit::ScratchDir dir;
  int other = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  std::atomic<bool> done{false};
  std::thread releaser([&] {
    while (!done) {
      long now = CurrentSyscall(self);
      if (now == SYS_poll || now == SYS_ppoll) {
        close(other);
        return;
      }
      std::this_thread::yield();
    }
  });
  bool held = dos::HoldDirectory(dos::HostToDos(dir.path));
  done = true;
  releaser.join();
  EXPECT_TRUE(held);
}

TEST(ProgramGuardTest, ADirectoryNamedLikeTheAreaIsNotInIt) {
  testkit::ScratchDir dir;
  std::string area = dir.Sub("FILES"), beside = dir.Sub("FILES2");
  dir.Write("FILES/PROG.BAT", "@echo in\r\n");
  dir.Write("FILES2/PROG.BAT", "@echo beside\r\n");
  setenv("MORVEL_AREA", area.c_str(), 1);
  setenv("MORVEL_BATCH", "", 1);
  EXPECT_FALSE(dos::MayRun(area + "/PROG.BAT"));
  EXPECT_TRUE(dos::MayRun(beside + "/PROG.BAT"));
  unsetenv("MORVEL_AREA");
  unsetenv("MORVEL_BATCH");
}

}  // namespace
