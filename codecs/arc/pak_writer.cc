#include "codecs/arc/pak_writer.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_writer.h"
#include "codecs/little_endian.h"
#include "platform/host/host_file.h"

namespace codecs {

namespace {

std::string Record(uint8_t type, uint16_t member, const std::string& data) {
  std::string out;
  out += static_cast<char>(kPakRecord);
  out += static_cast<char>(type);
  PutLe(out, member, 2);
  PutLe(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

}  // namespace

std::string PakTrailer(const std::string& banner) {
  std::string out;
  if (!banner.empty()) out += Record(kPakRemarkRecord, 0, banner);
  out += static_cast<char>(kPakRecord);
  out += static_cast<char>(kPakEndRecord);
  return out;
}

bool WritePakArchive(const std::string& path, const std::vector<Member>& members,
                     const std::string& banner, std::string* error) {
  if (banner.size() > UINT32_MAX) {
    *error = "banner too long for a PAK archive";
    return false;
  }
  dos::PendingHostFile out;
  const std::string trailer = PakTrailer(banner);
  return out.Open(path, error) && WriteArcMembers(out, members, ArcWriteOptions{}, error) &&
         out.Write(trailer.data(), trailer.size(), error) && out.Commit(error);
}

bool SetPakBanner(const std::string& path, const std::string& banner, std::string* error) {
  std::string s;
  if (!ReadWholeFile(path, &s, error)) return false;
  std::istringstream in(s);
  std::vector<ArcEntry> entries;
  std::streamoff markEnd = 0;
  if (!ReadArcHeaders(in, &entries, &markEnd, error)) {
    *error = path + ": " + *error;
    return false;
  }
  size_t end = static_cast<size_t>(markEnd);
  // Keep every extended record but the archive remark, which the new banner replaces.
  std::string kept;
  size_t at = end;
  while (at < s.size()) {
    if (static_cast<uint8_t>(s[at]) != kPakRecord || at + 2 > s.size()) {
      *error = path + ": unrecognised data after the end marker at offset " + std::to_string(at);
      return false;
    }
    if (static_cast<uint8_t>(s[at + 1]) == kPakEndRecord) break;
    if (at + kPakRecordHeader > s.size() ||
        GetLe(s, at + 4, 4) > s.size() - at - kPakRecordHeader) {
      *error = path + ": extended record truncated at offset " + std::to_string(at);
      return false;
    }
    size_t length = kPakRecordHeader + GetLe(s, at + 4, 4);
    bool archiveRemark = static_cast<uint8_t>(s[at + 1]) == kPakRemarkRecord && GetLe(s, at + 2, 2) == 0;
    if (!archiveRemark) kept += s.substr(at, length);
    at += length;
  }
  if (banner.size() > UINT32_MAX) {
    *error = "banner too long for a PAK archive";
    return false;
  }
  return dos::WriteHostFileWhole(path, s.substr(0, end) + kept + PakTrailer(banner), error);
}

}  // namespace codecs
