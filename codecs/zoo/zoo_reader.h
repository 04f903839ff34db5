// Reads zoo archives from their bytes: the archive header, the chain of
// directory entries (type 1 of zoo 1.x, type 2 of zoo 2.x with long names and
// directory names), deleted entries skipped, members stored (method 0), in LZW
// (method 1) or in -lh5- (method 2), each checked against its CRC-16. See
// FORMAT.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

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

// Where a member goes below a destination: its directory without ".." parts
// and without a root or drive, then its name, which is kept as it is. Empty
// when the name itself is unusable ("", "." or "..").
std::string ZooConfinedPath(const std::string& directory, const std::string& name);

}  // namespace codecs
