// Reads the headers of an ARJ archive (the main header, then one local header before
// each member's data, then the end header) without the data they describe. FORMAT.md
// beside this file tells the records and where the facts come from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

constexpr uint8_t kArjFlagGarbled = 0x01;  // the member's data is encrypted
constexpr uint8_t kArjMainFlagVolume = 0x04;  // in the main header: more volumes follow
constexpr uint8_t kArjFlagVolume = 0x04;   // the member goes on in the next volume
constexpr uint8_t kArjFlagExtFile = 0x08;  // the member goes on from the last volume
constexpr uint8_t kArjHostUnix = 2;
constexpr uint8_t kArjBinary = 0;
constexpr uint8_t kArjText = 1;
constexpr uint8_t kArjMainHeader = 2;
constexpr uint8_t kArjDirectory = 3;
constexpr uint8_t kArjVolumeLabel = 4;
constexpr uint8_t kArjChapterLabel = 5;

// One local header: a file, a directory, a volume or chapter label.
struct ArjMember {
  std::string name;  // as stored, with '/' between directories
  std::string comment;
  uint8_t method = 0;    // 0 stored, 1 to 3 the compression levels, 4 fastest
  uint8_t fileType = kArjBinary;
  uint8_t flags = 0;
  uint8_t hostOs = 0;  // 0 MS-DOS; kArjHostUnix for arj's Unix port
  // When modified: a packed DOS date (high word) and time (low word); Unix seconds when
  // hostOs is kArjHostUnix, as arj's Unix port writes it.
  uint32_t stamp = 0;
  uint32_t packedSize = 0;
  uint32_t originalSize = 0;
  uint32_t crc32 = 0;  // of the original bytes
  size_t dataOffset = 0;  // where the member's data starts in the archive
};

struct ArjArchive {
  std::string name;  // the archive's own name, as the main header holds it
  std::string comment;
  uint8_t flags = 0;
  uint32_t created = 0;  // as ArjMember::stamp
  std::vector<ArjMember> members;  // in archive order
};

// The headers of `archive` (its bytes), which must start with the main header and end
// with the end header. False, with *error telling what and at which offset, for anything
// else: a header whose CRC-32 does not match, fields that do not fit in their header,
// data that runs past the end, a member split across volumes, bytes after the end header
// other than nothing; *result is then empty.
bool ReadArjHeaders(const std::string& archive, ArjArchive* result, std::string* error);

// Whether `archive` is one volume of a multi-volume set (arj -v): its main header says more
// volumes follow, or a member goes on in the next volume or from the one before (as in the
// last volume). Read as far as its headers read.
bool IsArjVolume(const std::string& archive);

}  // namespace codecs
