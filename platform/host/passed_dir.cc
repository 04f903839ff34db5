/*
 * Tells started programs where the work directory is through two environment variables, set for
 * this whole process or returned as entries for one program.
 */
#include "platform/host/passed_dir.h"

#include <cstdlib>

namespace dos {

namespace {

bool holder = false;
const char kFdVariable[] = "MORVEL_WORKDIR_FD";
const char kDirVariable[] = "MORVEL_WORKDIR";

}  // namespace

void PassWorkDir(int fd, const std::string& hostPath) {
  // Not reset later: a call with -1 clears the variables but leaves this true.
  holder = true;
  if (fd < 0) {
    unsetenv(kFdVariable);
    unsetenv(kDirVariable);
    return;
  }
  setenv(kFdVariable, std::to_string(fd).c_str(), 1);
  setenv(kDirVariable, hostPath.c_str(), 1);
}

std::vector<std::string> PassedDirEnvironment(int fd, const std::string& hostPath) {
  return {std::string(kFdVariable) + "=" + std::to_string(fd), std::string(kDirVariable) + "=" + hostPath};
}

bool HoldsWorkDir() { return holder; }

}  // namespace dos
