// Zoo's method 1: LZW with codes of 9 to 13 bits packed least significant bit
// first, 256 clearing the table and 257 ending the data (Rahul Dhesi's lzd.c;
// see FORMAT.md). A pure function over bytes, bounded by the original size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

// False with *error set on a corrupt or truncated stream, or when the data
// does not come to exactly originalSize bytes.
bool DecodeZooLzw(const uint8_t* packed, size_t packedSize, uint64_t originalSize, std::vector<uint8_t>* out,
                  std::string* error);

}  // namespace codecs
