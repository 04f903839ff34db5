#include "testkit/reference_crc.h"

namespace testkit {

uint16_t ReferenceCrc16(const std::string& data) {
  unsigned crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return static_cast<uint16_t>(crc);
}

}  // namespace testkit
