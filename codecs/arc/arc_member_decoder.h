// The original bytes of one ARC or PAK member from its packed bytes, for the methods this
// library decodes itself: ARC's stored (1, 2), packed (3), crunched (8) and squashed (9),
// the ones our ARC writer chooses among, and PAK's crushed (10) and distilled (11). The
// others (squeezed and the older crunching, 4 to 7) are left to the ARC engines, so they
// are refused with a text naming the method.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/byte_stream.h"

namespace codecs {

constexpr int kPakCrushed = 10;
constexpr int kPakDistilled = 11;

// Whether DecodeArcMember decodes `method`.
bool IsDecodedArcMethod(int method);

// Decodes the `size` packed bytes of `in` in `method`, handing the original bytes to `out`
// as they come, and checks them against originalSize and the header's CRC-16; false, with
// a text saying what is wrong, otherwise (the sink may have had part of the output). The
// methods our writer chooses among hold the LZW table and a buffer; crushed and distilled
// members, which only PAK writes, are read whole.
bool DecodeArcStream(ByteSource& in, size_t size, int method, size_t originalSize, uint16_t crc16,
                     const ByteSink& out, std::string* error);

// The same over data[0..size): decodes it in `method` into exactly originalSize bytes and checks them
// against the header's CRC-16; false, with a text saying what is wrong, otherwise.
bool DecodeArcMember(const uint8_t* data, size_t size, int method, size_t originalSize, uint16_t crc16,
                     std::string* out, std::string* error);

}  // namespace codecs
