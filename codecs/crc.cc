#include "codecs/crc.h"

#include <array>

namespace codecs {

namespace {

// Tables for sixteen bytes a step: table[0] is the usual one byte at a time; table[k][i]
// is the remainder of byte i followed by k zero bytes, so sixteen independent lookups
// cover sixteen bytes.
template <typename Crc>
using Tables = std::array<std::array<Crc, 256>, 16>;

template <typename Crc>
Tables<Crc> MakeTables(Crc polynomial) {
  Tables<Crc> t{};
  for (unsigned i = 0; i < 256; ++i) {
    Crc c = static_cast<Crc>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<Crc>((c >> 1) ^ polynomial) : static_cast<Crc>(c >> 1);
    t[0][i] = c;
  }
  for (int k = 1; k < 16; ++k)
    for (unsigned i = 0; i < 256; ++i) t[k][i] = static_cast<Crc>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
  return t;
}

inline uint32_t Le32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The reflected CRC of data, both widths alike (a CRC-16 sits in the low bits).
template <typename Crc>
Crc Update(const Tables<Crc>& t, const uint8_t* data, size_t size, uint32_t crc) {
  auto four = [&t](uint32_t w, int k) {
    return t[k + 3][w & 0xFF] ^ t[k + 2][(w >> 8) & 0xFF] ^ t[k + 1][(w >> 16) & 0xFF] ^ t[k][w >> 24];
  };
  for (; size >= 16; data += 16, size -= 16)
    crc = four(Le32(data) ^ crc, 12) ^ four(Le32(data + 4), 8) ^ four(Le32(data + 8), 4) ^ four(Le32(data + 12), 0);
  for (; size >= 8; data += 8, size -= 8) crc = four(Le32(data) ^ crc, 4) ^ four(Le32(data + 4), 0);
  for (; size > 0; ++data, --size) crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
  return static_cast<Crc>(crc);
}

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc) {
  static const auto tables = MakeTables<uint16_t>(0xA001);
  return Update(tables, data, size, crc);
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const auto tables = MakeTables<uint32_t>(0xEDB88320u);
  return ~Update(tables, data, size, ~crc);
}

}  // namespace codecs
