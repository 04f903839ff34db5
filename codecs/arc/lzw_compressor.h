// The dynamic LZW of Unix compress 4.0 as ARC uses it: codes of 9 bits growing to maxBits,
// packed low bit first in groups of eight codes, code 256 clearing the table when the
// compression ratio stops improving. Crunched members use 12 bits, squashed ones 13.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

std::string LzwCompress(const uint8_t* data, size_t size, int maxBits);

}  // namespace codecs
