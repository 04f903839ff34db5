// Archives written byte by byte by the tests, for what no archiver here writes: reduced
// ZIP members, damaged fields, hostile names and attributes, old stored LZH uploads.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// ZIP from members already packed, so that a test can hold reduced members and damage
// any field it likes.
struct PackedMember {
  std::string name;
  uint16_t method = 0;
  std::string packed;    // the member's data as stored
  std::string original;  // what it expands to: its size and CRC-32 go in the headers
  uint16_t flags = 0;
  uint32_t dosDateTime = 0x2A6B5C21;  // 2001-03-11 11:33:02
  uint16_t madeBy = 10;               // PKZIP 1.0 on DOS; (3 << 8) | 20 says made on Unix
  uint32_t externalAttributes = 0x20;  // DOS attributes, or a Unix st_mode << 16
  uint32_t claimedSize = 0xFFFFFFFF;  // both sizes the headers claim; all ones: the true ones
};

// Local headers with the data, the central directory, the end record with `comment`.
std::string ZipArchiveOf(const std::vector<PackedMember>& members, const std::string& comment = "");

// Offsets of the records in an archive ZipArchiveOf made, for tests that damage them.
size_t EndRecordOffset(const std::string& archive);
size_t CentralDirectoryOffset(const std::string& archive);

// The file types of a Unix st_mode, as a ZIP made on Unix stores them in the upper half of
// the external attributes.
constexpr uint32_t kUnixFifo = 0010000;
constexpr uint32_t kUnixCharDevice = 0020000;
constexpr uint32_t kUnixBlockDevice = 0060000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixLink = 0120000;
constexpr uint32_t kUnixSocket = 0140000;

// A member of a hand-made ZIP; one with a mode says it was made on Unix, as tar-like
// archivers write links, FIFOs and devices.
struct ZipMember {
  std::string name, data;
  uint32_t mode = 0;                  // Unix st_mode in the external attributes; 0: made on DOS
  uint32_t claimedSize = 0xFFFFFFFF;  // the size the headers claim; all ones: the true size
};

// A ZipArchiveOf stored members dated 1 January 1980, for names and attributes that no
// archiver would write itself (a hostile upload: "../x", "/x", "C:\\x", a link).
std::string StoredZip(const std::vector<ZipMember>& members);

// An LZH archive of -lh0- (stored) members with level-0 headers, as old DOS archivers
// wrote them.
std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members);

// The same with level-3 headers (OS/2 LHA): the directory ('/' between parts in `members`)
// and the name in extended headers of their own, sizes of four bytes.
std::string StoredLzhLevel3(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace testkit
