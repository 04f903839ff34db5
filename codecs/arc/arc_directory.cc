#include "codecs/arc/arc_directory.h"

#include <istream>
#include <set>

#include "codecs/arc/arc_name.h"
#include "codecs/little_endian.h"
#include "codecs/member.h"

namespace codecs {

namespace {

constexpr std::streamoff kOldHeader = 25;  // method 1 has no original size
constexpr std::streamoff kHeader = 29;
constexpr std::streamoff kTransferBlock = 128;

uint32_t Le(const char* bytes, int width) { return GetLe(reinterpret_cast<const uint8_t*>(bytes), width); }

// The end of the file, or padding to it: a transfer in 128-byte blocks (XMODEM) fills
// the last block with 1A bytes.
bool EndsAt(std::istream& archive, std::streamoff at, std::streamoff size) {
  if (size - at >= kTransferBlock) return false;
  archive.seekg(at);
  for (std::streamoff i = at; i < size; ++i)
    if (archive.get() != kArcMark) return false;
  return true;
}

// After the end mark, nothing, or PAK's extended records up to its closing FE 00 where
// each is a remark (the banner or a member's comment, which no unpacker writes out): a
// path record would put a member in a directory.
bool OnlyRemarksFollow(std::istream& archive, std::streamoff at, std::streamoff size) {
  if (EndsAt(archive, at, size)) return true;
  char record[kPakRecordHeader];
  for (;;) {
    archive.seekg(at);
    if (size - at < 2 || !archive.read(record, 2) || static_cast<uint8_t>(record[0]) != kPakRecord)
      return false;
    uint8_t type = static_cast<uint8_t>(record[1]);
    if (type == kPakEndRecord) return EndsAt(archive, at + 2, size);
    std::streamoff header = kPakRecordHeader;
    if (type != kPakRemarkRecord || size - at < header || !archive.read(record + 2, header - 2)) return false;
    uint32_t length = Le(record + 4, 4);
    if (size - at - header < length) return false;
    at += header + length;
  }
}

}  // namespace

bool ReadArcHeaders(std::istream& archive, std::vector<ArcEntry>* entries, std::streamoff* end,
                    std::string* error) {
  entries->clear();
  archive.seekg(0, std::ios::end);
  const std::streamoff size = archive.tellg();
  std::streamoff at = 0;
  char header[kHeader];
  for (;;) {
    archive.seekg(at);
    if (size - at < 2 || !archive.read(header, 2) || static_cast<uint8_t>(header[0]) != kArcMark) {
      *error = "not an ARC or PAK archive, or damaged at offset " + std::to_string(at);
      return false;
    }
    int method = static_cast<uint8_t>(header[1]);
    if (method == 0) {
      *end = at + 2;
      return true;
    }
    std::streamoff length = method == 1 ? kOldHeader : kHeader;
    if (size - at < length || !archive.read(header + 2, length - 2)) {
      *error = "archive truncated in the member header at offset " + std::to_string(at);
      return false;
    }
    ArcEntry entry;
    entry.method = method;
    std::string field(header + 2, kArcNameField);
    entry.storedName = field.substr(0, field.find('\0'));
    entry.packedSize = Le(header + 15, 4);
    entry.dosDateTime = Le(header + 19, 2) << 16 | Le(header + 21, 2);
    entry.crc16 = static_cast<uint16_t>(Le(header + 23, 2));
    entry.originalSize = method == 1 ? entry.packedSize : Le(header + 25, 4);
    entry.dataOffset = static_cast<size_t>(at + length);
    if (size - at - length < entry.packedSize) {
      *error = "archive truncated in the member data at offset " + std::to_string(at);
      return false;
    }
    at += length + entry.packedSize;
    entries->push_back(entry);
  }
}

bool ReadArcDirectory(std::istream& archive, std::vector<ArcEntry>* entries) {
  std::streamoff end = 0;
  std::string error;
  if (!ReadArcHeaders(archive, entries, &end, &error)) return false;
  archive.seekg(0, std::ios::end);
  return OnlyRemarksFollow(archive, end, archive.tellg());
}

bool IsPlainArc(const std::vector<ArcEntry>& entries) {
  std::set<std::string> names;
  for (auto& entry : entries) {
    if (entry.method < 1 || entry.method > 9) return false;
    for (char c : entry.storedName)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    std::string stored, error;
    if (!ArcStoredName(entry.storedName, &stored, &error) || stored != entry.storedName) return false;
    if (!names.insert(entry.storedName).second) return false;
  }
  return true;
}

}  // namespace codecs
