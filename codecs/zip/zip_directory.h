// The central directory of a ZIP archive and where each member's bytes lie, read from
// the archive's bytes; FORMAT.md beside this file tells the records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/member.h"

namespace codecs {

constexpr uint16_t kZipStored = 0;
constexpr uint16_t kZipDeflated = 8;
constexpr uint16_t kZipFlagEncrypted = 0x0001;        // traditional PKWARE encryption
constexpr uint16_t kZipFlagDataDescriptor = 0x0008;   // local sizes and CRC come after the data
constexpr uint16_t kZipFlagStrongEncryption = 0x0040;
constexpr uint16_t kZipFlagUtf8 = 0x0800;  // the name is UTF-8, not code page 437

// One member as the central directory describes it.
struct ZipEntry {
  Member member;  // name as stored, DOS date and time, DOS attributes, directory or not
  uint16_t versionMadeBy = 0;
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;  // general-purpose bits
  uint16_t method = kZipStored;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t originalSize = 0;
  size_t dataOffset = 0;  // where the member's bytes start in the archive
};

bool IsEncrypted(const ZipEntry& entry);

// The host name (UTF-8) of a member: as stored with the UTF-8 flag, else read as code page 437.
std::string ZipHostName(const ZipEntry& entry);

// Every member the central directory lists, in its order, each with its local header
// found and its bytes inside the archive. Bytes in front of the archive (a
// self-extracting stub) are allowed for, as the directory's own offset shows them.
// False, with no entries and a text telling what and where, for anything else: no end
// record, a multi-part or Zip64 archive, records that do not fit or do not follow one
// another.
bool ReadZipDirectory(std::string_view archive, std::vector<ZipEntry>* entries, std::string* error);

// The number (from 1) of the part a ZIP of a split or spanned set (PKZIP -&, zip -s) is,
// as its end record tells it; 0 for a whole archive or one without an end record.
int ZipVolumeNumber(std::string_view archive);

// An archive whose central directory is not where its end record says (bytes lost or
// added on the way, which the recorded offsets do not tell): the directory read where it
// lies, just before the end record, and each member's data found at its own local header,
// the next one after the member before (with flag bit 3, a data descriptor follows the
// data), whatever other bytes lie in between. True only when the directory is out of place,
// the local headers name exactly its members, in its order, and each gives its member's
// method and, unless flag bit 3 leaves them out, its CRC and sizes as the directory does; *shift is how far the directory lies
// after where the end record says (negative: before). The CRC of the data is checked by
// whoever expands it (ReadZipMember).
bool ReadZipFromLocalHeaders(std::string_view archive, std::vector<ZipEntry>* entries, int64_t* shift,
                             std::string* error);

// The members as we read them: the central directory, else the local headers when the
// directory is out of place (then *fromLocalHeaders, and *shift as above, where given);
// false with the directory's own *error when neither reads.
bool ReadZipEntries(std::string_view archive, std::vector<ZipEntry>* entries, std::string* error,
                    int64_t* shift = nullptr, bool* fromLocalHeaders = nullptr);

}  // namespace codecs
