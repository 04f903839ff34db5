/*
 * Converts between calendar fields, the packed 32-bit DOS form and the host's time_t, the host
 * side in local time. Both host conversions go through DateTime, so the bit layout stays in
 * PackTime and UnpackTime. Now reads the system clock unless SetClockForTest has put a time in
 * `fixedClock`.
 */
#include "platform/dos/dos_time.h"

#include <sys/time.h>

#include <optional>

namespace dos {

namespace {
std::optional<DateTime> fixedClock;
}

uint32_t PackTime(const DateTime& t) {
  uint32_t date = ((t.year - 1980) & 0x7F) << 9 | (t.month & 0xF) << 5 | (t.day & 0x1F);
  // Five bits hold the seconds halved, so odd ones round down: 2024-03-15 13:45:31 packs to
  // 0x586F6DAF and unpacks with second 30.
  uint32_t time = (t.hour & 0x1F) << 11 | (t.minute & 0x3F) << 5 | ((t.second / 2) & 0x1F);
  return date << 16 | time;
}

DateTime UnpackTime(uint32_t packed) {
  DateTime t;
  uint32_t date = packed >> 16, time = packed & 0xFFFF;
  t.year = 1980 + static_cast<int>(date >> 9);
  t.month = static_cast<int>((date >> 5) & 0xF);
  t.day = static_cast<int>(date & 0x1F);
  t.hour = static_cast<int>(time >> 11);
  t.minute = static_cast<int>((time >> 5) & 0x3F);
  t.second = static_cast<int>((time & 0x1F) * 2);
  return t;
}

uint32_t PackedFromHost(time_t mtime) {
  struct tm local;
  localtime_r(&mtime, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  if (t.year < 1980) return PackTime(DateTime{});
  // Seven bits of year reach 1980 + 127; unclamped, 2108 would wrap round to 1980. Month, day and
  // time stay as they are.
  if (t.year > 2107) t.year = 2107;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return PackTime(t);
}

time_t HostFromPacked(uint32_t packed) {
  DateTime t = UnpackTime(packed);
  struct tm local = {};
  local.tm_year = t.year - 1900;
  // Packed fields can hold month 0 or day 0, which mktime would carry back into the previous year
  // or month; both become 1.
  local.tm_mon = (t.month >= 1 ? t.month : 1) - 1;
  local.tm_mday = t.day >= 1 ? t.day : 1;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // Lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  return mktime(&local);
}

DateTime Now() {
  if (fixedClock) return *fixedClock;
  timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  localtime_r(&tv.tv_sec, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

void SetClockForTest(const DateTime* fixed) {
  if (fixed) fixedClock = *fixed;
  else fixedClock.reset();
}

}  // namespace dos
