// What every archive format of ours shares: the record of one member, checksums,
// little-endian fields, DOS dates, whole-file reading, and the rule that keeps a stored
// name inside its destination.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace codecs {

// One file or directory stored in an archive, or read from one.
struct Member {
  std::string name;          // stored path, relative, '/' between directories
  std::string hostPath;      // where its bytes are on the host (writers read it)
  uint32_t dosDateTime = 0;  // packed DOS date (high word) and time (low word)
  uint8_t attributes = 0x20; // DOS attribute byte
  bool isDirectory = false;
};

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);  // polynomial 0xA001
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);  // zlib's

// Appends the low 16 or all 32 bits of v, or its low `bytes` bytes, least significant
// byte first; reads such a number back.
void PutLe16(std::string& s, uint32_t v);
void PutLe32(std::string& s, uint32_t v);
void PutLe(std::string& s, uint32_t v, int bytes);
uint32_t GetLe(const uint8_t* p, int bytes);
uint32_t GetLe(const std::string& s, size_t at, int bytes);

// The packed DOS date (high word) and time (low word) of a calendar date and time;
// DOS keeps the seconds to two.
uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second);
// The calendar fields a packed DOS date and time holds, unchecked, in a struct tm with
// tm_isdst -1 (not known), ready for mktime or timegm.
std::tm DosFields(uint32_t dosDateTime);

bool ReadWholeFile(const std::string& path, std::string* data, std::string* error);
bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error);
// Writes data to a temporary file beside path and renames it into place only once it is
// complete, so path holds either its old contents or all of the new ones.
bool ReplaceFileAtomically(const std::string& path, const std::string& data, std::string* error);

// The stored name as a relative path that stays inside the destination: drive letters,
// leading separators, "." and ".." parts are dropped, '\' counts as a separator.
// Empty when nothing usable is left.
std::string ConfinedPath(const std::string& storedName);

}  // namespace codecs
