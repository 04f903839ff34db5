// The directory PAK keeps for each member: path records after ARC's end mark
// (PAK_FORMAT.md, "PAK extended records"), read for the unpack and the read-back alike.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace codecs {

// The directory of each member from the path records of `archive` (its bytes) from `at`,
// just past the end mark, '\' between parts as stored ("" for a member without one); false
// for anything there but path records, remarks, the closing FE 00 and the 1A padding of a
// transfer in 128-byte blocks.
bool ReadPakPaths(const std::string& archive, size_t at, std::vector<std::string>* dirs);

}  // namespace codecs
