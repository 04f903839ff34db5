// PAK's method 10, "crushed": an LZW whose codes grow from 1 to 13 bits, that switches
// between bit-prefixed and plain codes by how many strings came lately, and that reuses
// little-used entries once its 8192 are taken; its output is then RLE90-packed.
// PAK_FORMAT.md tells the details.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

// The original bytes of one crushed member, exactly originalSize of them, from
// data[0..size). Reads nothing past the input and writes nothing past originalSize; false,
// with a text saying what is wrong, when the data is damaged or ends early.
bool DecodeCrushed(const uint8_t* data, size_t size, size_t originalSize, std::string* out, std::string* error);

}  // namespace codecs
