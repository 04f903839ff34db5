// A directory of one fuzz run's own under the system's temporary directory, with a name
// no other run has; removed when the run ends normally.
#pragma once
#include <string>

struct ScratchDir {
  explicit ScratchDir(const std::string& stem);
  ~ScratchDir();
  std::string path;  // host path, no trailing slash
};
