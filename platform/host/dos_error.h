// DOS error numbers for the host's errors, and the one way out of the program.
#pragma once
#include <cstdint>

namespace dos {

enum : int {
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kBadHandle = 6,
  kNotEnoughMemory = 8,
  kBadDrive = 15,
  kCurrentDir = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kDiskRead = 100,
  kDiskWrite = 101,
  kFileNotOpen = 103,
};

// The DOS number for a POSIX errno; `forPath` picks 3 over 2 for a missing directory.
int ErrorFromErrno(int err, bool forPath = false);

// Thrown to end the program from anywhere; main catches it, restores the terminal,
// writes the screen dump and exits with the code (its low byte, as DOS passes it on).
struct ProgramExit {
  int code;
};

[[noreturn]] void Halt(int code);

}  // namespace dos
