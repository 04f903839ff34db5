// The -lh5- compressor: LZ77 over an 8 KiB window (matches of 3..256 bytes)
// coded in blocks of up to 65535 codes, each with its own static Huffman
// tables, the bit stream LHA 2.x and zoo 2.1 (method 2) share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs {

enum class Lh5Ending {
  kNone,       // LHA: the reader stops at the original size
  kZeroBlock,  // zoo: a block of zero codes marks the end of the data
};

// Compresses data[0..size) into one -lh5- stream.
std::vector<uint8_t> EncodeLh5(const uint8_t* data, size_t size, Lh5Ending ending = Lh5Ending::kNone);

}  // namespace codecs
