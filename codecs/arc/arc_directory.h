// The member headers of an ARC or PAK archive, read without unpacking anything: enough
// to tell whether an archive is a plain one (every member a DOS name, a method of ARC
// itself, no directories) and what each member's date is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace codecs {

struct ArcEntry {
  std::string storedName;  // as the header holds it, e.g. "READ.ME"
  int method = 0;          // 1 to 9 are ARC's own; 10 and 11 come from PAK
  uint32_t packedSize = 0;
  uint32_t originalSize = 0;
  uint32_t dosDateTime = 0;  // date in the high word, time in the low word
  uint16_t crc16 = 0;        // of the original bytes
  size_t dataOffset = 0;     // where the packed bytes start in the archive
};

// ARC's mark before every member header, and PAK's extended records after the end mark:
// FE, type, member number (2), data length (4), the data.
constexpr uint8_t kArcMark = 0x1A;
constexpr size_t kArcNameField = 13;  // the name, NUL padded
constexpr uint8_t kPakRecord = 0xFE;
constexpr uint8_t kPakEndRecord = 0;
constexpr uint8_t kPakRemarkRecord = 1;
constexpr size_t kPakRecordHeader = 8;

// The member headers of `archive` in order up to its end mark 1A 00, and the offset just
// past that mark; false, with a text naming the offset, where they do not follow one
// another to it.
bool ReadArcHeaders(std::istream& archive, std::vector<ArcEntry>* entries, std::streamoff* end,
                    std::string* error);

// The headers of `archive` in order, or false when they do not follow one another to the
// end mark, or when anything but PAK remarks and the padding of a transfer in 128-byte
// blocks follows it (a PAK path record, other bytes after the archive) or comes before
// the first header (a self-extracting stub).
bool ReadArcDirectory(std::istream& archive, std::vector<ArcEntry>* entries);

// Whether every member is one that any ARC unpacker restores alike: methods 1 to 9, a name
// of plain ASCII that ARC itself would store so (upper case 8.3, no directory, no device),
// and no name twice.
bool IsPlainArc(const std::vector<ArcEntry>& entries);

}  // namespace codecs
