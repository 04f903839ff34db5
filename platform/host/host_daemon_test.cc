#include "platform/host/host_daemon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "testkit/scratch_dir.h"

namespace {

// Alive and not a zombie: /proc says so.
bool Alive(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  return close != std::string::npos && stat.compare(close, 4, ") Z ") != 0;
}

// Polls for at most 10 s.
bool Eventually(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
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
  EXPECT_FALSE(host::StartDaemon({"/usr/bin/tail", "-f", "/dev/null"}, dir, dir + "/out", &daemon, &error));
  int pid = daemon.pid;
  host::StopDaemon(&daemon, 5000);
  EXPECT_EQ(daemon.pid, -1);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "reaped";
  EXPECT_FALSE(host::DirectoryHeld(dir));
  rmdir(dir.c_str());
}

TEST(HostDaemon, GetsNoDescriptorButItsOwn) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  int stray = open(t.path.c_str(), O_RDONLY);  // inherited by anything that is not careful
  host::Daemon daemon;
  std::string error;
  ASSERT_TRUE(host::StartDaemon({"/usr/bin/ls", "/proc/self/fd"}, t.path, t.path + "/out", &daemon, &error)) << error;
  ASSERT_TRUE(Eventually([&] { return !host::DirectoryHeld(t.path); }));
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
  close(pipeFds[1]);
  int pid = -1;
  ASSERT_EQ(read(pipeFds[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
  close(pipeFds[0]);
  waitpid(parent, nullptr, 0);
  EXPECT_TRUE(Eventually([&] { return !Alive(pid); })) << "the daemon outlived its parent";
  EXPECT_FALSE(host::DirectoryHeld(t.path));
}

}  // namespace
