#include "codecs/sqz/sqz_format.h"

#include <cstring>

#include "codecs/file_bytes.h"
#include "codecs/little_endian.h"

namespace codecs {

namespace {

constexpr uint8_t kEndBlock = 0;
constexpr uint8_t kPasswordBlock = 2;
constexpr uint8_t kLastSpecialBlock = 18;

uint8_t HeaderSum(const uint8_t* p, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += p[i];
  return static_cast<uint8_t>(sum);
}

}  // namespace

std::string SqzArchiveHeader() {
  std::string out = kSqzSignature;
  out += '1';
  out += '\0';  // PC-DOS
  out += static_cast<char>(kSqzFlagDosTime);
  return out;
}

std::string SqzFileHeader(const SqzEntry& entry, const std::string& storedName) {
  std::string header;
  header += static_cast<char>(entry.method);
  PutLe(header, entry.compressedSize, 4);
  PutLe(header, entry.originalSize, 4);
  PutLe(header, entry.member.dosDateTime, 4);
  header += static_cast<char>(entry.member.attributes);
  PutLe(header, entry.crc32, 4);
  header += storedName;
  std::string out;
  out += static_cast<char>(header.size());
  out += static_cast<char>(HeaderSum(reinterpret_cast<const uint8_t*>(header.data()), header.size()));
  return out + header;
}

namespace {

// The archive's bytes in memory or a FileBytes.
template <typename Bytes>
bool ParseArchive(const Bytes& bytes, std::vector<SqzEntry>* entries, std::string* error) {
  const size_t size = bytes.size();
  auto fail = [&](size_t at, const std::string& what) {
    *error = "SQZ archive: " + what + " at offset " + std::to_string(at);
    return false;
  };
  entries->clear();
  if (size < kSqzArchiveHeaderSize || bytes.substr(0, 5) != kSqzSignature) {
    *error = "not an SQZ archive (no HLSQZ signature)";
    return false;
  }
  const auto flags = static_cast<uint8_t>(bytes[7]);
  if (flags & kSqzFlagEncrypted) return fail(7, "the whole archive is encrypted, which is not supported");
  size_t at = kSqzArchiveHeaderSize;
  for (;;) {
    if (at >= size) return fail(at, "truncated before the end marker");
    const auto tag = static_cast<uint8_t>(bytes[at]);
    if (tag == kEndBlock) return true;
    if (tag == kPasswordBlock) return fail(at, "password-protected archives are not supported");
    if (tag <= kLastSpecialBlock) {
      // Comment, security envelope and future blocks: a length word, then that many bytes.
      if (size - at < 3) return fail(at, "block truncated");
      size_t length = GetLe(bytes, at + 1, 2);
      if (length > size - at - 3) return fail(at, "block truncated");
      at += 3 + length;
      continue;
    }
    if (size - at < 2 + static_cast<size_t>(tag)) return fail(at, "file header truncated");
    const std::string header = bytes.substr(at + 2, tag);
    const auto* h = reinterpret_cast<const uint8_t*>(header.data());
    if (HeaderSum(h, tag) != static_cast<uint8_t>(bytes[at + 1])) return fail(at, "file header checksum mismatch");
    SqzEntry e;
    e.method = h[0] & 0x0F;
    e.compressedSize = GetLe(h + 1, 4);
    e.originalSize = GetLe(h + 5, 4);
    uint32_t stamp = GetLe(h + 9, 4);
    e.member.dosDateTime = (flags & kSqzFlagDosTime) ? stamp : DosFromHostTime(static_cast<time_t>(stamp));
    e.member.attributes = h[13];
    e.member.isDirectory = (h[13] & kSqzDirectoryAttribute) != 0;
    e.crc32 = GetLe(h + 14, 4);
    std::string name(reinterpret_cast<const char*>(h + kSqzFixedHeader), tag - kSqzFixedHeader);
    for (char& c : name)
      if (c == '\\') c = '/';
    if (name.find('\0') != std::string::npos) return fail(at, "member name holds a NUL byte");
    e.member.name = name;
    e.dataOffset = at + 2 + tag;
    if (e.compressedSize > size - e.dataOffset) return fail(at, "member \"" + name + "\" truncated");
    at = e.dataOffset + e.compressedSize;
    entries->push_back(std::move(e));
  }
}

}  // namespace

bool ParseSqzArchive(const std::string& bytes, std::vector<SqzEntry>* entries, std::string* error) {
  return ParseArchive(bytes, entries, error);
}

bool ParseSqzArchive(const FileBytes& bytes, std::vector<SqzEntry>* entries, std::string* error) {
  return ParseArchive(bytes, entries, error);
}

time_t HostTimeFromDos(uint32_t dos) {
  struct tm t = DosFields(dos);
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday == 0 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
    return -1;
  return mktime(&t);
}

uint32_t DosFromHostTime(time_t seconds) {
  struct tm t;
  if (localtime_r(&seconds, &t) == nullptr || t.tm_year < 80 || t.tm_year > 207) return 0x00210000;  // 1980-01-01
  return DosStamp(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace codecs
