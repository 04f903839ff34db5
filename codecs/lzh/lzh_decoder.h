// Decodes the packed data of one LZH member, by the method its header names:
// -lh0- and -lz4- (stored), -lh1- to -lh7-, -lzs- and -lz5-. It reads nothing
// outside the packed data and produces exactly the original size or an error
// (corrupt or truncated stream, bad table, data running past the original
// size). See FORMAT.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/byte_stream.h"

namespace codecs {

bool IsKnownLzhMethod(const std::string& method);

// method: the five characters of the header, e.g. "-lh5-". On success *out
// holds originalSize bytes; the caller checks them against the header's CRC.
// The packed data pulled from `packed` (packedSize bytes) and the original bytes handed
// to `sink` as they come, holding no more than the method's window and a buffer. On
// failure the sink may have had part of the output.
bool DecodeLzhStream(const std::string& method, ByteSource& packed, uint64_t packedSize, uint64_t originalSize,
                     const ByteSink& sink, std::string* error);

// The same over bytes in memory, the output whole in *out.
bool DecodeLzhData(const std::string& method, const uint8_t* packed, size_t packedSize, uint64_t originalSize,
                   std::vector<uint8_t>* out, std::string* error);

}  // namespace codecs
