#include "platform/dos/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>

#include "platform/dos/dos_path.h"

namespace dos {

namespace {
constexpr int kRetryMs = 20;
constexpr int kSettleMs = 1000;
}  // namespace

bool HoldDirectory(const std::string& dosPath) {
  // Close-on-exec: the programs a run starts must not keep the hold after the run ends.
  int fd = open(ResolveHost(dosPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  // A child forked by a run that has just been killed (its daemon, between fork and exec)
  // can hold a copy for a moment after the run itself is gone: a busy hold is asked again
  // for up to kSettleMs before it counts.
  for (int waited = 0;; waited += kRetryMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // fd stays open: the hold lasts as long as the process
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= kSettleMs) break;
    poll(nullptr, 0, kRetryMs);
  }
  bool busy = errno == EWOULDBLOCK;
  close(fd);
  return !busy;
}

}  // namespace dos
