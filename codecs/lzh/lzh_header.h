// Reads the member headers of an LZH archive, levels 0 to 3 (FORMAT.md, "Reading
// headers"), without the data they describe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

class FileBytes;

struct LzhHeader {
  int level = 0;
  std::string method;         // "-lh5-", "-lhd-", ...
  std::string path;           // directory and name, '/' between parts, none at the end
  uint32_t packedSize = 0;    // the member's data alone (level 1: extended headers left out)
  uint32_t originalSize = 0;
  uint16_t crc = 0;           // CRC-16 of the original bytes
  uint32_t stamp = 0;         // levels 0 and 1: packed DOS date and time; levels 2 and 3: Unix seconds
  uint8_t attributes = 0;     // levels 0 and 1: DOS attributes
  size_t dataOffset = 0;      // where the member's data starts in the archive
};

// Every member header of `archive` (its bytes) up to the end mark or the end of the bytes.
// False, with *error, at a header of another level or one that runs past the end.
bool ReadLzhHeaders(const std::string& archive, std::vector<LzhHeader>* headers, std::string* error);
// The same read from the file where the headers are, its member data left unread.
bool ReadLzhHeaders(const FileBytes& archive, std::vector<LzhHeader>* headers, std::string* error);

// The relative path a member of stored path `stored` is unpacked under, by every unpack
// of LZH and by the check of what came out: what follows a NUL is a comment (MorphOS
// LHA), control characters become '_', a ".." part takes back the part before it and
// never climbs above the destination, and what is left is confined (no root, volume,
// drive, "." or empty parts). Empty when nothing usable is left.
std::string LzhUnpackedPath(const std::string& stored);

}  // namespace codecs
