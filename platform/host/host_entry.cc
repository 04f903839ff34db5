#include "platform/host/host_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace dos {

std::string AbsoluteHostPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  std::string dir = cwd;
  if (path.empty()) return dir;
  return dir.back() == '/' ? dir + path : dir + "/" + path;
}

bool IsHostDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsHostRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeHostDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RemoveHostFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakeHostLink(const std::string& target, const std::string& path) {
  return symlink(target.c_str(), path.c_str()) == 0;
}

}  // namespace dos
