#include "codecs/little_endian.h"

namespace codecs {

void PutLe16(std::string& s, uint32_t v) { PutLe(s, v, 2); }

void PutLe32(std::string& s, uint32_t v) { PutLe(s, v, 4); }

void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}

uint32_t GetLe(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

uint32_t GetLe(const std::string& s, size_t at, int bytes) {
  return GetLe(reinterpret_cast<const uint8_t*>(s.data()) + at, bytes);
}

}  // namespace codecs
