// A file's bytes as the data of an -lh5- member (LZH, and zoo's method 2), written as
// they are read, or stored as they are when packing does not shrink them.
#pragma once
#include <cstdint>
#include <string>

#include "codecs/lzh/lh5_encoder.h"

namespace dos {
class PendingHostFile;
}

namespace codecs {

struct Lh5Data {
  uint64_t originalSize = 0;
  uint64_t packedSize = 0;  // what went into the archive
  uint16_t crc = 0;         // CRC-16 of the file
  bool stored = false;
};

// Appends the data of the file at `path` to out: packed, unless `mayStore` and the packed
// form is no smaller than the file (an empty file included), then stored; the file is
// read a second time only then. A file whose first 128 KiB do not shrink is stored
// without packing the rest. An empty file packed gets no data at all.
bool WriteLh5Data(dos::PendingHostFile& out, Lh5Encoder& encoder, const std::string& path, Lh5Ending ending,
                  bool mayStore, Lh5Data* data, std::string* error);

}  // namespace codecs
