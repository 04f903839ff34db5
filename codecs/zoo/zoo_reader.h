// Reads zoo archives from their bytes: the archive header, the chain of
// directory entries (type 1 of zoo 1.x, type 2 of zoo 2.x with long names and
// directory names), deleted entries skipped, members stored (method 0), in LZW
// (method 1) or in -lh5- (method 2), each checked against its CRC-16. See
// FORMAT.md.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/byte_stream.h"

namespace codecs {

class FileBytes;

struct ZooMember {
  std::string directory;  // as stored, "" for none
  std::string name;       // the long name, or the 8.3 name when there is none
  uint32_t dosDateTime = 0;  // packed DOS date (high word) and time (low word)
  uint32_t originalSize = 0;
  uint8_t method = 0;
  std::string data;  // the original bytes, CRC checked
};

// The members in archive order; false with *error set (naming the member where
// there is one) when the archive is damaged or a method is not known.
bool ReadZooArchive(const std::string& bytes, std::vector<ZooMember>* members, std::string* error);

// One member as its directory entry describes it, its data left in the archive.
struct ZooEntry {
  ZooMember member;   // without its data
  std::string path;   // directory and name, for the texts
  uint32_t dataAt = 0;
  uint32_t storedSize = 0;
  uint16_t crc = 0;   // CRC-16 of the original bytes
};

// Reads the chain of directory entries from the file, handing each member that is not
// deleted to `visit` in archive order, its data checked to lie inside the archive; false,
// with *error set as ReadZooArchive would, when the chain is damaged, or false when
// `visit` answers false.
bool WalkZooArchive(const FileBytes& bytes, const std::function<bool(const ZooEntry&)>& visit, std::string* error);

// The member's data pulled from `packed` (its storedSize bytes) and handed to `out` as it
// comes, checked against its CRC-16; false with *error (naming the member) as
// ReadZooArchive says it. Methods 0 and 2, which our writer uses, hold no more than the
// window and a buffer; method 1 is decoded whole.
bool DecodeZooData(ByteSource& packed, const ZooEntry& entry, const ByteSink& out, std::string* error);

// Where a member goes below a destination: its directory without ".." parts
// and without a root or drive, then its name, which is kept as it is. Empty
// when the name itself is unusable ("", "." or "..").
std::string ZooConfinedPath(const std::string& directory, const std::string& name);

}  // namespace codecs
