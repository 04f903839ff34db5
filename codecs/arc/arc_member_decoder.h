// The original bytes of one ARC or PAK member from its packed bytes, for the methods this
// library decodes itself: PAK's crushed (10) and distilled (11). ARC's own methods 1 to 9
// are left to the ARC engines, so any other method is refused with a text naming it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

constexpr int kPakCrushed = 10;
constexpr int kPakDistilled = 11;

// Decodes data[0..size) in `method` into exactly originalSize bytes and checks them
// against the header's CRC-16; false, with a text saying what is wrong, otherwise.
bool DecodeArcMember(const uint8_t* data, size_t size, int method, size_t originalSize, uint16_t crc16,
                     std::string* out, std::string* error);

}  // namespace codecs
