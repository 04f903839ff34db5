// What every archive format of ours shares: the record of one member, DOS dates and
// whole-file reading. Fields and checksums: codecs/little_endian.h, codecs/crc.h; new
// files and confined output: platform/host/host_file.h, platform/host/confined_dir.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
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

// The packed DOS date (high word) and time (low word) of a calendar date and time;
// DOS keeps the seconds to two.
uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second);
// The calendar fields a packed DOS date and time holds, unchecked, in a struct tm with
// tm_isdst -1 (not known), ready for mktime or timegm.
std::tm DosFields(uint32_t dosDateTime);

[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string* data, std::string* error);
// Hands the file's bytes to `piece` in order, a buffer of up to 64 KiB at a time, so that a
// writer holds no more of a member than that.
[[nodiscard]] bool ReadFileInPieces(const std::string& path, const std::function<void(const uint8_t*, size_t)>& piece,
                                    std::string* error);
[[nodiscard]] bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error);

}  // namespace codecs
