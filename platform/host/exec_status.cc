/*
 * Packs a host wait status into 16 bits and turns that into an exit code.
 */
#include "platform/host/exec_status.h"

#include <sys/wait.h>

namespace dos {

uint16_t StatusFromWait(int waitStatus) {
  if (WIFEXITED(waitStatus)) return static_cast<uint16_t>(WEXITSTATUS(waitStatus) & 0xFF);
  if (WIFSIGNALED(waitStatus)) return static_cast<uint16_t>(0x100 | (WTERMSIG(waitStatus) & 0xFF));
  return 0x100;
}

uint8_t PassedOnExitCode(uint16_t status) {
  const uint8_t code = status & 0xFF;
  if ((status >> 8) == 0) return code;
  // Signal 9 arrives as 0x109 and gives 137; a sum of 256 would wrap to 0.
  const uint8_t passed = static_cast<uint8_t>(128 + code);
  return passed == 0 ? 1 : passed;
}

}  // namespace dos
