#include "codecs/zip/zip_directory.h"

#include "codecs/little_endian.h"
#include "platform/console/cp437.h"

namespace codecs {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;    // "PK\3\4"
constexpr uint32_t kCentralSignature = 0x02014B50;  // "PK\1\2"
constexpr uint32_t kEndSignature = 0x06054B50;      // "PK\5\6"
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;  // "PK\7\8", which may be left out
constexpr size_t kDescriptor = 12;                     // CRC-32, compressed and original size
constexpr size_t kLocalRecord = 30;
constexpr size_t kCentralRecord = 46;
constexpr size_t kEndRecord = 22;
constexpr size_t kZip64Locator = 20;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr uint8_t kDosDirectory = 0x10;

uint32_t Le(std::string_view s, size_t at, int bytes) {
  return GetLe(reinterpret_cast<const uint8_t*>(s.data()) + at, bytes);
}

bool Fail(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

// The last end record whose comment ends inside the archive: the comment may hold
// anything, a signature too, and a transfer may have left bytes after it.
bool FindEndRecord(std::string_view archive, size_t* at) {
  if (archive.size() < kEndRecord) return false;
  const size_t last = archive.size() - kEndRecord;
  const size_t lowest = last > kMaxComment ? last - kMaxComment : 0;
  for (size_t i = last + 1; i-- > lowest;) {
    if (Le(archive, i, 4) == kEndSignature && Le(archive, i + 20, 2) <= last - i) {
      *at = i;
      return true;
    }
  }
  return false;
}

// The local header at `local` and where the data after it starts; the data must end
// before `limit`, the start of the central directory.
bool LocateData(std::string_view archive, size_t local, size_t limit, ZipEntry* entry, std::string* error) {
  const std::string& name = entry->member.name;
  if (local > limit || limit - local < kLocalRecord || Le(archive, local, 4) != kLocalSignature)
    return Fail(error, "\"" + name + "\": no local header at offset " + std::to_string(local));
  const size_t data = local + kLocalRecord + Le(archive, local + 26, 2) + Le(archive, local + 28, 2);
  if (data > limit || limit - data < entry->compressedSize)
    return Fail(error, "\"" + name + "\": its " + std::to_string(entry->compressedSize) +
                           " bytes at offset " + std::to_string(data) + " run past the members");
  entry->dataOffset = data;
  return true;
}

// The central record at *at, which must end by `end`, and the offset of its local header
// that it gives; *at moves past it.
bool ReadCentralRecord(std::string_view archive, size_t* at, size_t end, ZipEntry* entry, uint32_t* local,
                       std::string* error) {
  const size_t r = *at;
  if (end - r < kCentralRecord || Le(archive, r, 4) != kCentralSignature)
    return Fail(error, "no central directory record at offset " + std::to_string(r));
  const size_t nameLength = Le(archive, r + 28, 2);
  const size_t variable = nameLength + Le(archive, r + 30, 2) + Le(archive, r + 32, 2);
  if (end - r - kCentralRecord < variable)
    return Fail(error, "the central directory record at offset " + std::to_string(r) + " runs past the directory");
  entry->versionMadeBy = static_cast<uint16_t>(Le(archive, r + 4, 2));
  entry->versionNeeded = static_cast<uint16_t>(Le(archive, r + 6, 2));
  entry->flags = static_cast<uint16_t>(Le(archive, r + 8, 2));
  entry->method = static_cast<uint16_t>(Le(archive, r + 10, 2));
  entry->member.dosDateTime = Le(archive, r + 14, 2) << 16 | Le(archive, r + 12, 2);
  entry->crc32 = Le(archive, r + 16, 4);
  entry->compressedSize = Le(archive, r + 20, 4);
  entry->originalSize = Le(archive, r + 24, 4);
  entry->member.attributes = static_cast<uint8_t>(Le(archive, r + 38, 1));
  *local = Le(archive, r + 42, 4);
  entry->member.name = std::string(archive.substr(r + kCentralRecord, nameLength));
  const std::string& name = entry->member.name;
  entry->member.isDirectory = (entry->member.attributes & kDosDirectory) != 0 ||
                              (!name.empty() && (name.back() == '/' || name.back() == '\\'));
  *at = r + kCentralRecord + variable;
  return true;
}

// The end record and every central record: the entries, the offset of each one's local
// header as recorded, where the directory starts (just before the end record), and how
// far that is after where the end record says; that may be before it only when `shifted`.
bool ReadCentralDirectory(std::string_view archive, bool shifted, std::vector<ZipEntry>* found,
                          std::vector<uint32_t>* locals, size_t* start, int64_t* front, std::string* error) {
  size_t end;
  if (!FindEndRecord(archive, &end))
    return Fail(error, "no ZIP end record: not a ZIP archive, or one part of several");
  const uint32_t count = Le(archive, end + 10, 2);
  const uint32_t directorySize = Le(archive, end + 12, 4);
  const uint32_t directoryOffset = Le(archive, end + 16, 4);
  if (Le(archive, end + 4, 2) != 0 || Le(archive, end + 6, 2) != 0 || Le(archive, end + 8, 2) != count)
    return Fail(error, "one part of a multi-part ZIP archive");
  if ((end >= kZip64Locator && Le(archive, end - kZip64Locator, 4) == kZip64LocatorSignature) ||
      directorySize == kZip64Marker || directoryOffset == kZip64Marker)
    return Fail(error, "a Zip64 archive");
  if (directorySize > end || (!shifted && end - directorySize < directoryOffset))
    return Fail(error, "the central directory of " + std::to_string(directorySize) + " bytes at offset " +
                           std::to_string(directoryOffset) + " does not fit before the end record at offset " +
                           std::to_string(end));
  *start = end - directorySize;
  *front = static_cast<int64_t>(*start) - directoryOffset;
  size_t at = *start;
  for (uint32_t i = 0; i < count; ++i) {
    ZipEntry entry;
    uint32_t local;
    if (!ReadCentralRecord(archive, &at, end, &entry, &local, error)) return false;
    found->push_back(std::move(entry));
    locals->push_back(local);
  }
  return true;
}

}  // namespace

std::string ZipHostName(const ZipEntry& entry) {
  return (entry.flags & kZipFlagUtf8) == 0 ? cp437::ToUtf8(entry.member.name) : entry.member.name;
}

bool IsEncrypted(const ZipEntry& entry) {
  return (entry.flags & (kZipFlagEncrypted | kZipFlagStrongEncryption)) != 0;
}

int ZipVolumeNumber(std::string_view archive) {
  size_t end;
  if (!FindEndRecord(archive, &end)) return 0;
  const uint32_t disk = Le(archive, end + 4, 2);
  if (disk == 0 && Le(archive, end + 6, 2) == 0 && Le(archive, end + 8, 2) == Le(archive, end + 10, 2)) return 0;
  return static_cast<int>(disk) + 1;
}

bool ReadZipDirectory(std::string_view archive, std::vector<ZipEntry>* entries, std::string* error) {
  entries->clear();
  std::vector<ZipEntry> found;
  std::vector<uint32_t> locals;
  size_t start;
  int64_t front;  // bytes before the archive proper
  if (!ReadCentralDirectory(archive, false, &found, &locals, &start, &front, error)) return false;
  for (size_t i = 0; i < found.size(); ++i)
    if (!LocateData(archive, static_cast<size_t>(front) + locals[i], start, &found[i], error)) return false;
  *entries = std::move(found);
  return true;
}

bool ReadZipFromLocalHeaders(std::string_view archive, std::vector<ZipEntry>* entries, int64_t* shift,
                             std::string* error) {
  entries->clear();
  std::vector<ZipEntry> found;
  std::vector<uint32_t> locals;
  size_t start;
  if (!ReadCentralDirectory(archive, true, &found, &locals, &start, shift, error)) return false;
  if (*shift == 0) return Fail(error, "the central directory is where the end record says");
  const std::string_view members = archive.substr(0, start);
  const std::string_view signature("PK\3\4", 4);
  size_t at = 0;
  for (ZipEntry& entry : found) {
    const std::string where = "\"" + entry.member.name + "\": ";
    // The next local header, past whatever came in between on the way, must be the
    // member's own: one the directory does not name would be lost.
    size_t local = members.find(signature, at);
    if (local == std::string_view::npos) return Fail(error, where + "no local header after offset " + std::to_string(at));
    if (start - local < kLocalRecord || Le(archive, local + 26, 2) != entry.member.name.size() ||
        members.substr(local + kLocalRecord, entry.member.name.size()) != entry.member.name)
      return Fail(error, where + "the local header at offset " + std::to_string(local) + " is another member's");
    const bool described = (Le(archive, local + 6, 2) & kZipFlagDataDescriptor) != 0;
    if (Le(archive, local + 8, 2) != entry.method ||
        (!described && (Le(archive, local + 14, 4) != entry.crc32 || Le(archive, local + 18, 4) != entry.compressedSize ||
                        Le(archive, local + 22, 4) != entry.originalSize)))
      return Fail(error, where + "the local header at offset " + std::to_string(local) +
                             " does not describe it as the central directory does");
    if (!LocateData(archive, local, start, &entry, error)) return false;
    at = entry.dataOffset + entry.compressedSize;
    if (described) {
      if (start - at >= 4 && Le(archive, at, 4) == kDescriptorSignature) at += 4;
      if (start - at < kDescriptor || Le(archive, at, 4) != entry.crc32 || Le(archive, at + 4, 4) != entry.compressedSize ||
          Le(archive, at + 8, 4) != entry.originalSize)
        return Fail(error, where + "no data descriptor of its CRC and sizes at offset " + std::to_string(at));
      at += kDescriptor;
    }
  }
  if (members.find(signature, at) != std::string_view::npos)
    return Fail(error, "a local header at offset " + std::to_string(members.find(signature, at)) +
                           " that the central directory does not name");
  *entries = std::move(found);
  return true;
}

bool ReadZipEntries(std::string_view archive, std::vector<ZipEntry>* entries, std::string* error, int64_t* shift,
                    bool* fromLocalHeaders) {
  if (ReadZipDirectory(archive, entries, error)) return true;
  int64_t found = 0;
  std::string unread;
  if (!ReadZipFromLocalHeaders(archive, entries, &found, &unread)) return false;
  if (shift) *shift = found;
  if (fromLocalHeaders) *fromLocalHeaders = true;
  return true;
}

}  // namespace codecs
