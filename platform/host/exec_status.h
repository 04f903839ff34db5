// What a finished program leaves, for every way the platform starts one (the DOS exec, the
// host runs, the watched engines): a start error and a 16-bit status, low byte the exit
// code, high byte 0 for a normal end and 1 for a program ended by a signal. It stands below
// the DOS view and the host helpers alike, so that neither includes the other for it.
#pragma once
#include <cstdint>

namespace dos {

struct ExecResult {
  int startError = 0;
  uint16_t status = 0;
};

// 0 and the status for a wait status of the host.
uint16_t StatusFromWait(int waitStatus);

// The exit code that a program which started another and waited for it passes on as its
// own: the other's code, or 128 + the signal that ended it (never 0).
uint8_t PassedOnExitCode(uint16_t status);

}  // namespace dos
