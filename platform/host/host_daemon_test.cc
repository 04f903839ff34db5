/*
 * Starts real programs through StartDaemon and checks what the kernel then shows of them: the lock
 * on the directory, the open descriptors, the end of the process. tail stands for a daemon that
 * does not end by itself, ls for one that ends soon and leaves its answer in the output file. Ends
 * waits without reaping, so it also works for a grandchild and leaves the reaping to StopDaemon.
 */
#include "platform/host/host_daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "testkit/scratch_dir.h"

namespace {

// Waits, at most 10 s, for the process to end: its process descriptor becomes readable then,
// whether or not it is our child.
bool Ends(int pid) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // ESRCH: the process is gone and reaped already, which counts as ended.
  if (fd < 0) return errno == ESRCH;
  pollfd ended{fd, POLLIN, 0};
  bool done = ::poll(&ended, 1, 10000) == 1;
  ::close(fd);
  return done;
}

TEST(HostDaemon, HoldsItsDirectoryWhileItLives) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  std::string dir, error;
  ASSERT_TRUE(host::MakePrivateDir("daemon-test-", &dir, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(host::DirectoryHeld(dir));
  host::Daemon daemon;
  ASSERT_TRUE(host::StartDaemon({"/usr/bin/tail", "-f", "/dev/null"}, dir, dir + "/out", &daemon, &error)) << error;
  EXPECT_TRUE(host::DirectoryHeld(dir));
  // The running daemon's lock refuses a second one, and the failed call leaves `daemon` as it was,
  // so the pid read next is still the first one's.
  EXPECT_FALSE(host::StartDaemon({"/usr/bin/tail", "-f", "/dev/null"}, dir, dir + "/out", &daemon, &error));
  int pid = daemon.pid;
  host::StopDaemon(&daemon, 5000);
  EXPECT_EQ(daemon.pid, -1);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "reaped";
  EXPECT_FALSE(host::DirectoryHeld(dir));
  unlink((dir + "/out").c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "the test's directory stays behind";
}

TEST(HostDaemon, GetsNoDescriptorButItsOwn) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  int stray = open(t.path.c_str(), O_RDONLY);  // inherited by anything that is not careful
  host::Daemon daemon;
  std::string error;
  ASSERT_TRUE(host::StartDaemon({"/usr/bin/ls", "/proc/self/fd"}, t.path, t.path + "/out", &daemon, &error)) << error;
  // Without grace StopDaemon could kill ls before its list is written, so its end is awaited
  // first.
  ASSERT_TRUE(Ends(daemon.pid));
  host::StopDaemon(&daemon, 0);
  close(stray);
  // 0 /dev/null, 1 and 2 the output, 3 the lock, 4 the listing that ls reads itself.
  EXPECT_EQ(t.Read("out"), "0\n1\n2\n3\n4\n");
}

TEST(HostDaemon, DiesWithTheProcessThatStartedIt) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t parent = fork();
  if (parent == 0) {
    host::Daemon daemon;
    std::string error;
    if (host::StartDaemon({"/usr/bin/tail", "-f", "/dev/null"}, t.path, t.path + "/out", &daemon, &error))
      (void)!write(pipeFds[1], &daemon.pid, sizeof daemon.pid);
    _exit(0);
  }
  // With our write end closed, read returns 0 instead of blocking when the child could start no
  // daemon.
  close(pipeFds[1]);
  int pid = -1;
  ASSERT_EQ(read(pipeFds[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
  close(pipeFds[0]);
  waitpid(parent, nullptr, 0);
  EXPECT_TRUE(Ends(pid)) << "the daemon outlived its parent";
  EXPECT_FALSE(host::DirectoryHeld(t.path));
}

}  // namespace
