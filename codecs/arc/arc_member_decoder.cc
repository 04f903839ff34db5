#include "codecs/arc/arc_member_decoder.h"

#include "codecs/arc/crushed.h"
#include "codecs/arc/distilled.h"
#include "codecs/crc.h"

namespace codecs {

bool DecodeArcMember(const uint8_t* data, size_t size, int method, size_t originalSize, uint16_t crc16,
                     std::string* out, std::string* error) {
  out->clear();
  bool decoded = false;
  if (method == kPakCrushed) {
    decoded = DecodeCrushed(data, size, originalSize, out, error);
  } else if (method == kPakDistilled) {
    decoded = DecodeDistilled(data, size, originalSize, out, error);
  } else {
    *error = "compression method " + std::to_string(method) + " is not decoded here (only PAK's 10 and 11)";
    return false;
  }
  if (!decoded) return false;
  if (Crc16(reinterpret_cast<const uint8_t*>(out->data()), out->size()) != crc16) {
    *error = "CRC-16 mismatch, the data is damaged";
    return false;
  }
  return true;
}

}  // namespace codecs
