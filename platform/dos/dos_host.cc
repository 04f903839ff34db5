/*
 * Opens the null device and new files into a DosFile, and looks up the host's programs and
 * directory entries. An open that fails becomes a DOS error number and leaves the caller's file.fd
 * as it was. CreateNew only resolves the DOS path; CreateNewHost does the work.
 */
#include "platform/dos/dos_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_path.h"
#include "platform/host/dir_listing.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_env.h"

namespace dos {

int OpenNul(DosFile& file, bool forWrite) {
  int fd = open("/dev/null", (forWrite ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno);
  file.fd = fd;
  return 0;
}

int CreateNew(DosFile& file, const std::string& dosPath) {
  return CreateNewHost(file, ResolveHost(dosPath));
}

int CreateNewHost(DosFile& file, const std::string& hostPath) {
  // O_EXCL makes the test for a taken name and the creation one step; a link that leads nowhere
  // counts as taken too.
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // Saved first, as the next call may overwrite errno.
  int error = errno;
  ForgetDirectoryOf(hostPath);
  if (fd < 0) return ErrorFromErrno(error, error == ENOENT);
  file.fd = fd;
  return 0;
}

bool IsTerminal(const DosFile& file) { return file.fd >= 0 && isatty(file.fd) == 1; }

std::vector<std::string> HostPathDirs() {
  bool found = false;
  std::string list = GetEnv("PATH", &found);
  if (!found) list = "/usr/local/bin:/usr/bin:/bin";  // what the C library searches then
  std::vector<std::string> dirs;
  size_t start = 0;
  // The <= lets a trailing colon yield one last empty entry: "/bin:" gives "/bin" and ".".
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    dirs.push_back(dir.empty() ? "." : dir);
    start = end + 1;
  }
  return dirs;
}

bool IsHostExecutable(const std::string& hostPath) {
  struct stat st;
  // Directories often carry execute permission too, so the type is checked as well.
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}

std::string FindHostEntry(const std::string& hostDir, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  std::string dir = hostDir.empty() ? "/" : hostDir;
  std::string prefix = dir.back() == '/' ? dir : dir + "/";
  struct stat st;
  // lstat does not follow links, so one that leads nowhere is still found.
  if (lstat((prefix + name).c_str(), &st) == 0) return prefix + name;
  std::string found = FindSpelling(dir, name);
  return found.empty() ? "" : prefix + found;
}

}  // namespace dos
