#include "codecs/arc/pak_paths.h"

#include <cstdint>

#include "codecs/arc/arc_directory.h"
#include "codecs/little_endian.h"

namespace codecs {

namespace {
constexpr uint8_t kPakPathRecord = 2;
}  // namespace

bool ReadPakPaths(const std::string& bytes, size_t at, std::vector<std::string>* dirs) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  while (at < bytes.size()) {
    if (p[at] == kArcMark && bytes.size() - at < 128) return bytes.find_first_not_of('\x1a', at) == std::string::npos;
    if (bytes.size() - at < 2 || p[at] != kPakRecord) return false;
    if (p[at + 1] == kPakEndRecord) {
      at += 2;
      continue;
    }
    if (bytes.size() - at < kPakRecordHeader) return false;
    uint32_t member = GetLe(p + at + 2, 2), length = GetLe(p + at + 4, 4);
    if (bytes.size() - at - kPakRecordHeader < length) return false;
    std::string data = bytes.substr(at + kPakRecordHeader, length);
    if (p[at + 1] == kPakPathRecord) {
      if (member < 1 || member > dirs->size()) return false;
      (*dirs)[member - 1] = data.substr(0, data.find('\0'));
    } else if (p[at + 1] != kPakRemarkRecord) {
      return false;
    }
    at += kPakRecordHeader + length;
  }
  return true;
}

}  // namespace codecs
