// Undoes LzwCompress: the dynamic LZW of Unix compress 4.0 as ARC's crunched (12 bits,
// after run-length packing) and squashed (13 bits) members hold it. See FORMAT.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/byte_stream.h"

namespace codecs {

// Hands the expanded bytes of `in` to `out` as they come, at most `limit` of them, holding
// the string table and a buffer; false, with *error, for a code that names no string yet
// or output past the limit (the sink may have had part of the output).
bool LzwExpand(ByteSource& in, int maxBits, uint64_t limit, const ByteSink& out, std::string* error);

// Appends the expanded bytes of data[0..size) to *out, at most `limit` of them; false,
// with *error, for a code that names no string yet or output past the limit.
bool LzwExpand(const uint8_t* data, size_t size, int maxBits, size_t limit, std::string* out,
               std::string* error);

}  // namespace codecs
