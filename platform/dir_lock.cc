#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"

namespace dos {

bool HoldDirectory(const std::string& dosPath) {
  // Close-on-exec: the programs a run starts must not keep the hold after the run ends.
  int fd = open(ResolveHost(dosPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    return !busy;
  }
  return true;  // fd stays open: the hold lasts as long as the process
}

}  // namespace dos
