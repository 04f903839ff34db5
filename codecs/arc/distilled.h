// PAK's method 11, "distilled": LZSS over an 8 KiB window, literals and lengths coded by a
// Huffman tree sent at the start of the member, distances by a fixed code whose low bits
// widen as the output grows. PAK_FORMAT.md tells the details.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

// The original bytes of one distilled member, exactly originalSize of them, from
// data[0..size). Reads nothing past the input and writes nothing past originalSize; false,
// with a text saying what is wrong, when the data is damaged or ends early.
bool DecodeDistilled(const uint8_t* data, size_t size, size_t originalSize, std::string* out, std::string* error);

}  // namespace codecs
