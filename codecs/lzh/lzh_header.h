// Reads the member headers of an LZH archive, levels 0, 1 and 2 (FORMAT.md, "Reading
// headers"), without the data they describe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

struct LzhHeader {
  int level = 0;
  std::string method;         // "-lh5-", "-lhd-", ...
  std::string path;           // directory and name, '/' between parts, none at the end
  uint32_t packedSize = 0;    // the member's data alone (level 1: extended headers left out)
  uint32_t originalSize = 0;
  uint16_t crc = 0;           // CRC-16 of the original bytes
  uint32_t stamp = 0;         // levels 0 and 1: packed DOS date and time; level 2: Unix seconds
  uint8_t attributes = 0;     // levels 0 and 1: DOS attributes
  size_t dataOffset = 0;      // where the member's data starts in the archive
};

// Every member header of `archive` (its bytes) up to the end mark or the end of the bytes.
// False, with *error, at a header of another level or one that runs past the end.
bool ReadLzhHeaders(const std::string& archive, std::vector<LzhHeader>* headers, std::string* error);

}  // namespace codecs
