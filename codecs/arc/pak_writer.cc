#include "codecs/arc/pak_writer.h"

#include <cstdint>

#include "codecs/arc/arc_writer.h"

namespace codecs {

namespace {

constexpr uint8_t kMarker = 0x1A;
constexpr uint8_t kRecord = 0xFE;
constexpr uint8_t kEndRecord = 0;
constexpr uint8_t kRemarkRecord = 1;
constexpr size_t kRecordHeader = 8;  // FE, type, member number (2), data length (4)

uint32_t GetLe(const std::string& s, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(s[at + i]);
  return value;
}

void PutLe(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string Record(uint8_t type, uint16_t member, const std::string& data) {
  std::string out;
  out += static_cast<char>(kRecord);
  out += static_cast<char>(type);
  PutLe(&out, member, 2);
  PutLe(&out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

// Offset just past the end marker 1A 00 of the member records, or false for a file that
// is not a whole ARC/PAK archive.
bool FindEndMarker(const std::string& s, size_t* end, std::string* error) {
  size_t at = 0;
  for (;;) {
    if (at + 2 > s.size() || static_cast<uint8_t>(s[at]) != kMarker) {
      *error = "not an ARC or PAK archive, or damaged at offset " + std::to_string(at);
      return false;
    }
    uint8_t method = static_cast<uint8_t>(s[at + 1]);
    if (method == 0) {
      *end = at + 2;
      return true;
    }
    size_t header = method == 1 ? 25 : 29;  // method 1 headers lack the original size
    if (at + header > s.size()) {
      *error = "archive truncated in the member header at offset " + std::to_string(at);
      return false;
    }
    uint64_t next = at + header + static_cast<uint64_t>(GetLe(s, at + 15, 4));
    if (next > s.size()) {
      *error = "archive truncated in the member data at offset " + std::to_string(at);
      return false;
    }
    at = static_cast<size_t>(next);
  }
}

}  // namespace

std::string PakTrailer(const std::string& banner) {
  std::string out;
  if (!banner.empty()) out += Record(kRemarkRecord, 0, banner);
  out += static_cast<char>(kRecord);
  out += static_cast<char>(kEndRecord);
  return out;
}

bool WritePakArchive(const std::string& path, const std::vector<Member>& members,
                     const std::string& banner, std::string* error) {
  if (banner.size() > UINT32_MAX) {
    *error = "banner too long for a PAK archive";
    return false;
  }
  std::string archive;
  if (!BuildArcArchive(members, ArcWriteOptions{}, &archive, error)) return false;
  return ReplaceFileAtomically(path, archive + PakTrailer(banner), error);
}

bool SetPakBanner(const std::string& path, const std::string& banner, std::string* error) {
  std::string s;
  if (!ReadWholeFile(path, &s, error)) return false;
  size_t end;
  if (!FindEndMarker(s, &end, error)) {
    *error = path + ": " + *error;
    return false;
  }
  // Keep every extended record but the archive remark, which the new banner replaces.
  std::string kept;
  size_t at = end;
  while (at < s.size()) {
    if (static_cast<uint8_t>(s[at]) != kRecord || at + 2 > s.size()) {
      *error = path + ": unrecognised data after the end marker at offset " + std::to_string(at);
      return false;
    }
    if (static_cast<uint8_t>(s[at + 1]) == kEndRecord) break;
    if (at + kRecordHeader > s.size() ||
        GetLe(s, at + 4, 4) > s.size() - at - kRecordHeader) {
      *error = path + ": extended record truncated at offset " + std::to_string(at);
      return false;
    }
    size_t length = kRecordHeader + GetLe(s, at + 4, 4);
    bool archiveRemark = static_cast<uint8_t>(s[at + 1]) == kRemarkRecord && GetLe(s, at + 2, 2) == 0;
    if (!archiveRemark) kept += s.substr(at, length);
    at += length;
  }
  if (banner.size() > UINT32_MAX) {
    *error = "banner too long for a PAK archive";
    return false;
  }
  return ReplaceFileAtomically(path, s.substr(0, end) + kept + PakTrailer(banner), error);
}

}  // namespace codecs
