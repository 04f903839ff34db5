// ZIP archives put together by the tests from members already packed, so that a test can
// hold reduced members (which no tool here makes) and damage any field it likes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace codecs::testing {

struct PackedMember {
  std::string name;
  uint16_t method = 0;
  std::string packed;    // the member's data as stored
  std::string original;  // what it expands to: its size and CRC-32 go in the headers
  uint16_t flags = 0;
  uint32_t dosDateTime = 0x2A6B5C21;  // 2001-03-11 11:33:02
};

// Local headers with the data, the central directory, the end record with `comment`.
std::string ZipArchiveOf(const std::vector<PackedMember>& members, const std::string& comment = "");

// Offsets of the records in an archive ZipArchiveOf made, for tests that damage them.
size_t EndRecordOffset(const std::string& archive);
size_t CentralDirectoryOffset(const std::string& archive);

}  // namespace codecs::testing
