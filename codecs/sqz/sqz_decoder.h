// Squeeze It's compressed methods 1 to 4: LZ77 over a 32 KiB window, coded in blocks of
// Huffman-coded symbols whose tables are sent the LHA way; FORMAT.md tells the details.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

constexpr uint8_t kSqzFirstPacked = 1;
constexpr uint8_t kSqzLastPacked = 4;

// The original bytes of one member packed in method 1, 2, 3 or 4, exactly originalSize of
// them, decoded from data[0..size). Reads nothing past the input and writes nothing past
// originalSize; false, with a text saying what is wrong, for another method or for data
// that is damaged or ends early. The caller checks the CRC.
bool DecodeSqzMember(const uint8_t* data, size_t size, uint8_t method, size_t originalSize,
                     std::string* out, std::string* error);

}  // namespace codecs
