#include "dosbin/unpack_guard.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/host/host_entry.h"
#include "platform/host/host_tree.h"

namespace dosbin {

namespace {

uint64_t Setting(const char* name, uint64_t capacity, uint64_t otherwise) {
  const char* text = std::getenv(name);
  uint64_t bytes = 0;
  return text && ParseSize(text, capacity, &bytes) ? bytes : otherwise;
}

uint64_t Capacity(const std::string& dir) {
  uint64_t capacity = 0, available = 0;
  return dos::HostDiskSpace(dir, &capacity, &available) ? capacity : 0;
}

}  // namespace

bool ParseSize(const std::string& text, uint64_t capacity, uint64_t* bytes) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 15) return false;
  uint64_t n = std::stoull(text.substr(0, digits));
  std::string unit = text.substr(digits);
  if (unit == "%") {
    if (n > 100) return false;
    *bytes = capacity / 100 * n;
    return true;
  }
  static const struct {
    const char* suffix;
    int shift;
  } units[] = {{"", 0}, {"K", 10}, {"k", 10}, {"M", 20}, {"m", 20}, {"G", 30}, {"g", 30}};
  for (auto& u : units) {
    if (unit == u.suffix && n <= (UINT64_MAX >> u.shift)) {
      *bytes = n << u.shift;
      return true;
    }
  }
  return false;
}

UnpackLimits LimitsFromEnvironment(uint64_t capacity) {
  UnpackLimits limits;
  limits.reserve = Setting("MORVEL_DISK_RESERVE", capacity, std::min<uint64_t>(capacity / 10, 256ull << 20));
  const char* ratio = std::getenv("MORVEL_MAX_RATIO");
  uint64_t n = 0;
  if (ratio && ParseSize(ratio, capacity, &n) && std::string(ratio).find_first_not_of("0123456789") == std::string::npos)
    limits.maxRatio = n;
  limits.ratioFloor = Setting("MORVEL_RATIO_FLOOR", capacity, limits.ratioFloor);
  uint64_t share = Setting("MORVEL_UNPACK_SHARE", capacity, 1);
  if (share > 1) limits.ratioFloor /= share;
  return limits;
}

UnpackGuard::UnpackGuard(uint64_t archiveSize, const std::string& staging)
    : UnpackGuard(archiveSize, staging, LimitsFromEnvironment(Capacity(staging))) {}

UnpackGuard::UnpackGuard(uint64_t archiveSize, const std::string& staging, const UnpackLimits& limits)
    : archiveSize_(archiveSize), staging_(staging), limits_(limits) {}

bool UnpackGuard::Stop(int code, const std::string& reason) {
  exitCode_ = code;
  reason_ = reason;
  return false;
}

bool UnpackGuard::Allow(uint64_t bytes) {
  if (exitCode_) return false;
  if (bytes == 0) {
    measured_ = dos::HostBytesBelow(staging_);
    counted_ = 0;
  }
  counted_ += bytes;
  const uint64_t written = measured_ + counted_;
  // written > archiveSize * maxRatio, without overflow
  if (limits_.maxRatio && written > limits_.ratioFloor && (written - 1) / limits_.maxRatio >= archiveSize_)
    return Stop(kExitExpansionRatio, "abandoned: it expands to more than " + std::to_string(limits_.maxRatio) +
                                         " times its " + std::to_string(archiveSize_) + " bytes (MORVEL_MAX_RATIO)");
  uint64_t capacity = 0, available = 0;
  if (dos::HostDiskSpace(staging_, &capacity, &available) && available < limits_.reserve + bytes)
    return Stop(kExitDiskReserve, "stopped: less than " + std::to_string(limits_.reserve) +
                                      " bytes would stay free on the disk (MORVEL_DISK_RESERVE)");
  return true;
}

}  // namespace dosbin
