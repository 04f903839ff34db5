// What an unpack may take of the disk. Unpacking stops before the free space of the
// destination's file system falls below a reserve, and an archive that expands far beyond
// what any real upload does is abandoned. The settings come from the environment:
//   MORVEL_DISK_RESERVE  bytes (K, M, G suffixes) or a percentage of the file system;
//                        default the smaller of 10 % and 256 MB
//   MORVEL_MAX_RATIO     the times its own size an archive may expand to; default 200
//                        (0: no limit)
//   MORVEL_RATIO_FLOOR   the bytes in all below which the ratio is not applied; default 64 MB
//   MORVEL_UNPACK_SHARE  set by morvel for an unpack beside others (N archives unpacked
//                        at a time): the floor is shared, each unpack gets 1/N of it
// A value that cannot be read leaves the default.
#pragma once
#include <cstdint>
#include <string>

namespace dosbin {

// The exit codes of a stand-in whose unpack was stopped; morvel's run log names them.
inline constexpr int kExitDiskReserve = 8;
inline constexpr int kExitExpansionRatio = 9;

// A size setting: "123", "64K", "256M", "1G" (bytes) or "10%" of `capacity`; false when
// the text is none of these.
bool ParseSize(const std::string& text, uint64_t capacity, uint64_t* bytes);

struct UnpackLimits {
  uint64_t reserve = 0;         // bytes to keep free
  uint64_t maxRatio = 200;      // 0: none
  uint64_t ratioFloor = 64ull << 20;
};

// The limits for a file system of `capacity` bytes, from the environment.
UnpackLimits LimitsFromEnvironment(uint64_t capacity);

class UnpackGuard {
 public:
  // `archiveSize`: the bytes of the archive as found; `staging`: the directory the engine fills.
  UnpackGuard(uint64_t archiveSize, const std::string& staging);
  UnpackGuard(uint64_t archiveSize, const std::string& staging, const UnpackLimits& limits);
  // Whether `bytes` more may be written: 0 measures the staging directory as it stands
  // (a host program writing it), more counts the bytes of a write in this process.
  bool Allow(uint64_t bytes);
  // 0 while within the limits, else kExitDiskReserve or kExitExpansionRatio.
  int ExitCode() const { return exitCode_; }
  // Why the unpack stopped, one line.
  const std::string& Reason() const { return reason_; }

 private:
  bool Stop(int code, const std::string& reason);

  uint64_t archiveSize_;
  std::string staging_;
  UnpackLimits limits_;
  uint64_t measured_ = 0;  // the staging directory at its last measure
  uint64_t counted_ = 0;   // written in this process since
  int exitCode_ = 0;
  std::string reason_;
};

}  // namespace dosbin
