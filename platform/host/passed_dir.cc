#include "platform/host/passed_dir.h"

#include <cstdlib>

namespace dos {

namespace {

bool holder = false;

}  // namespace

void PassWorkDir(int fd, const std::string& hostPath) {
  holder = true;
  if (fd < 0) {
    unsetenv("MORVEL_WORKDIR_FD");
    unsetenv("MORVEL_WORKDIR");
    return;
  }
  setenv("MORVEL_WORKDIR_FD", std::to_string(fd).c_str(), 1);
  setenv("MORVEL_WORKDIR", hostPath.c_str(), 1);
}

bool HoldsWorkDir() { return holder; }

}  // namespace dos
