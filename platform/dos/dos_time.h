// Packed DOS dates and times, and the system clock with a seam for tests.
#pragma once
#include <cstdint>
#include <ctime>

namespace dos {

struct DateTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Date in the high word, time in the low word, as the directory search gives it.
uint32_t PackTime(const DateTime& t);
DateTime UnpackTime(uint32_t packed);
uint32_t PackedFromHost(time_t mtime);  // local time
time_t HostFromPacked(uint32_t packed);

DateTime Now();
void SetClockForTest(const DateTime* fixed);  // nullptr: back to the system clock

}  // namespace dos
