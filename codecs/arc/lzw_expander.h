// Undoes LzwCompress: the dynamic LZW of Unix compress 4.0 as ARC's crunched (12 bits,
// after run-length packing) and squashed (13 bits) members hold it. See FORMAT.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

// Appends the expanded bytes of data[0..size) to *out, at most `limit` of them; false,
// with *error, for a code that names no string yet or output past the limit.
bool LzwExpand(const uint8_t* data, size_t size, int maxBits, size_t limit, std::string* out,
               std::string* error);

}  // namespace codecs
