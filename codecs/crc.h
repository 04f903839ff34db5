// The checksums archive headers carry: CRC-16/ARC (ARC, PAK, LZH, ZOO, SQZ's CRC-16
// users) and the CRC-32 of zlib.
#pragma once
#include <cstddef>
#include <cstdint>

namespace codecs {

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);  // polynomial 0xA001
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);  // zlib's

}  // namespace codecs
