#include "testkit/dos_stamps.h"

#include <cstdio>

#include "codecs/member.h"

namespace testkit {

time_t DosToLocal(uint32_t dos) {
  std::tm fields = codecs::DosFields(dos);
  return std::mktime(&fields);
}

time_t DosToUtc(uint32_t dos) {
  std::tm fields = codecs::DosFields(dos);
  return timegm(&fields);
}

std::string DosStampText(uint32_t dos) {
  const std::tm t = codecs::DosFields(dos);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace testkit
