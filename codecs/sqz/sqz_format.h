// The records of a Squeeze It (SQZ 1.08) archive, as FORMAT.md beside this file tells them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

class FileBytes;

constexpr char kSqzSignature[] = "HLSQZ";
constexpr size_t kSqzArchiveHeaderSize = 8;  // "HLSQZ", version '1', OS, flags
constexpr uint8_t kSqzFlagDosTime = 0x02;    // times are DOS date and time, not Unix seconds
constexpr uint8_t kSqzFlagEncrypted = 0x08;  // the whole archive is encrypted
constexpr size_t kSqzFixedHeader = 18;       // file header bytes before the name
constexpr uint8_t kSqzStored = 0;
constexpr uint8_t kSqzDirectoryAttribute = 0x10;

// One member of an archive as its header describes it.
struct SqzEntry {
  Member member;  // name with '/' between directories, date, attributes
  uint8_t method = kSqzStored;
  uint32_t compressedSize = 0;
  uint32_t originalSize = 0;
  uint32_t crc32 = 0;
  size_t dataOffset = 0;  // where the member's bytes start in the archive
};

// The archive header: signature, version '1', OS 0 (DOS), DOS times.
std::string SqzArchiveHeader();

// A file header block: size byte, checksum byte, then the header itself. The name must be
// 1 to 237 bytes.
std::string SqzFileHeader(const SqzEntry& entry, const std::string& storedName);

// Walks the whole archive: every member, with bounds, header sums and the end marker
// checked. Fails with a text telling what and where for anything else, including
// encrypted or password-protected archives.
bool ParseSqzArchive(const std::string& bytes, std::vector<SqzEntry>* entries, std::string* error);
// The same read from the file where the headers are, the member data left unread.
bool ParseSqzArchive(const FileBytes& bytes, std::vector<SqzEntry>* entries, std::string* error);

// Local time for a packed DOS date and time (date in the high word); -1 when not a date.
time_t HostTimeFromDos(uint32_t dosDateTime);
uint32_t DosFromHostTime(time_t t);

}  // namespace codecs
