#include "platform/host/exec_status.h"

#include <sys/wait.h>

namespace dos {

uint16_t StatusFromWait(int waitStatus) {
  if (WIFEXITED(waitStatus)) return static_cast<uint16_t>(WEXITSTATUS(waitStatus) & 0xFF);
  if (WIFSIGNALED(waitStatus)) return static_cast<uint16_t>(0x100 | (WTERMSIG(waitStatus) & 0xFF));
  return 0x100;
}

}  // namespace dos
