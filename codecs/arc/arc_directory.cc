#include "codecs/arc/arc_directory.h"

#include <istream>
#include <set>

#include "codecs/arc/arc_name.h"

namespace codecs {

namespace {

constexpr unsigned char kMark = 0x1A;
constexpr size_t kNameField = 13;
constexpr size_t kOldHeader = 25;  // method 1 has no original size
constexpr size_t kHeader = 29;
constexpr unsigned char kPakRecord = 0xFE;
constexpr char kPakEnd = 0, kPakRemark = 1;
constexpr std::streamoff kTransferBlock = 128;

uint32_t Little(const char* bytes, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The end of the file, or padding to it: a transfer in 128-byte blocks (XMODEM) fills
// the last block with 1A bytes.
bool EndsAt(std::istream& archive, std::streamoff at, std::streamoff size) {
  if (size - at >= kTransferBlock) return false;
  archive.seekg(at);
  for (std::streamoff i = at; i < size; ++i)
    if (archive.get() != kMark) return false;
  return true;
}

// After the end mark, nothing, or PAK's extended records up to its closing FE 00 where
// each is a remark (the banner or a member's comment, which no unpacker writes out): a
// path record would put a member in a directory.
bool OnlyRemarksFollow(std::istream& archive, std::streamoff at, std::streamoff size) {
  if (EndsAt(archive, at, size)) return true;
  char record[8];
  for (;;) {
    archive.seekg(at);
    if (size - at < 2 || !archive.read(record, 2) || static_cast<unsigned char>(record[0]) != kPakRecord)
      return false;
    if (record[1] == kPakEnd) return EndsAt(archive, at + 2, size);
    if (record[1] != kPakRemark || size - at < 8 || !archive.read(record + 2, 6)) return false;
    uint32_t length = Little(record + 4, 4);
    if (size - at - 8 < length) return false;
    at += 8 + length;
  }
}

}  // namespace

bool ReadArcDirectory(std::istream& archive, std::vector<ArcEntry>* entries) {
  entries->clear();
  archive.seekg(0, std::ios::end);
  const std::streamoff size = archive.tellg();
  std::streamoff at = 0;
  char header[kHeader];
  for (;;) {
    archive.seekg(at);
    if (size - at < 2 || !archive.read(header, 2) || static_cast<unsigned char>(header[0]) != kMark)
      return false;
    int method = static_cast<unsigned char>(header[1]);
    if (method == 0) return OnlyRemarksFollow(archive, at + 2, size);
    std::streamoff length = method == 1 ? kOldHeader : kHeader;
    if (size - at < length || !archive.read(header + 2, length - 2)) return false;
    ArcEntry entry;
    entry.method = method;
    std::string field(header + 2, kNameField);
    entry.storedName = field.substr(0, field.find('\0'));
    entry.packedSize = Little(header + 15, 4);
    entry.dosDateTime = Little(header + 19, 2) << 16 | Little(header + 21, 2);
    entry.originalSize = method == 1 ? entry.packedSize : Little(header + 25, 4);
    if (size - at - length < entry.packedSize) return false;
    at += length + entry.packedSize;
    entries->push_back(entry);
  }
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
