// Packed DOS dates and times (codecs/member.h packs and unpacks them) as host moments and
// as text, for comparing what a reader or a file system shows.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace testkit {

time_t DosToLocal(uint32_t dos);  // read as local time
time_t DosToUtc(uint32_t dos);    // read as UTC
std::string DosStampText(uint32_t dos);  // "YYYY-MM-DD HH:MM:SS"

}  // namespace testkit
