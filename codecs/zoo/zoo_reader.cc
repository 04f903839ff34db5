#include "codecs/zoo/zoo_reader.h"

#include "codecs/crc.h"
#include "codecs/file_bytes.h"
#include "codecs/little_endian.h"
#include "codecs/lzh/decode_output.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/member.h"
#include "codecs/zoo/zoo_format.h"
#include "codecs/zoo/zoo_lzw.h"
#include "platform/host/confined_dir.h"

namespace codecs {

namespace {

constexpr size_t kMinHeaderSize = 34;  // zoo 1.x; zoo 2.x adds comment and version fields
constexpr size_t kTagAt = 20;
constexpr size_t kType1EntrySize = 51;

// One directory entry as the archive holds it.
struct Entry {
  uint8_t type = 0;
  uint8_t method = 0;
  uint32_t next = 0;
  uint32_t dataAt = 0;
  uint32_t dosDateTime = 0;
  uint16_t crc = 0;
  uint32_t originalSize = 0;
  uint32_t storedSize = 0;
  bool deleted = false;
  std::string shortName, longName, directory;
};

// Up to the first NUL.
template <typename Bytes>
std::string CString(const Bytes& bytes, size_t at, size_t size) {
  const std::string s = bytes.substr(at, size);
  return s.substr(0, s.find('\0'));
}

// The variable part of a type-2 entry: the lengths of the long name and the
// directory name (each counting its NUL), then the two names; a part the
// variable length does not cover is absent.
template <typename Bytes>
void ReadVariablePart(const Bytes& bytes, size_t at, size_t size, Entry* e) {
  const size_t nameLength = size >= 1 ? static_cast<uint8_t>(bytes[at]) : 0;
  const size_t dirLength = size >= 2 ? static_cast<uint8_t>(bytes[at + 1]) : 0;
  if (nameLength != 0 && 2 + nameLength <= size) e->longName = CString(bytes, at + 2, nameLength);
  if (dirLength != 0 && 2 + nameLength + dirLength <= size) e->directory = CString(bytes, at + 2 + nameLength, dirLength);
}

template <typename Bytes>
bool ReadEntry(const Bytes& bytes, size_t at, Entry* e, std::string* error) {
  if (at > bytes.size() || bytes.size() - at < kType1EntrySize || GetLe(bytes, at, 4) != kZooTag) {
    *error = "zoo directory entry at offset " + std::to_string(at) + " is missing or damaged";
    return false;
  }
  e->type = static_cast<uint8_t>(bytes[at + 4]);
  e->method = static_cast<uint8_t>(bytes[at + 5]);
  e->next = GetLe(bytes, at + 6, 4);
  e->dataAt = GetLe(bytes, at + 10, 4);
  e->dosDateTime = GetLe(bytes, at + 14, 2) << 16 | GetLe(bytes, at + 16, 2);
  e->crc = static_cast<uint16_t>(GetLe(bytes, at + 18, 2));
  e->originalSize = GetLe(bytes, at + 20, 4);
  e->storedSize = GetLe(bytes, at + 24, 4);
  e->deleted = bytes[at + 30] != 0;
  e->shortName = CString(bytes, at + 38, kZooShortNameSize);
  if (e->type == 2 && e->next != 0) {
    if (bytes.size() - at < kZooType2EntrySize) {
      *error = "zoo directory entry at offset " + std::to_string(at) + " is cut short";
      return false;
    }
    const size_t variable = GetLe(bytes, at + 51, 2);
    if (bytes.size() - at - kZooType2EntrySize < variable) {
      *error = "zoo directory entry at offset " + std::to_string(at) + " is cut short";
      return false;
    }
    ReadVariablePart(bytes, at + kZooType2EntrySize, variable, e);
  }
  return true;
}

// The chain of directory entries, each member not deleted handed to `visit`.
template <typename Bytes>
bool Walk(const Bytes& bytes, const std::function<bool(const ZooEntry&)>& visit, std::string* error) {
  if (bytes.size() < kMinHeaderSize || GetLe(bytes, kTagAt, 4) != kZooTag) {
    *error = "not a zoo archive";
    return false;
  }
  const uint32_t first = GetLe(bytes, 24, 4);
  if (first + GetLe(bytes, 28, 4) != 0) {
    *error = "zoo archive header is damaged (start offset fails its check)";
    return false;
  }
  // The chain only moves forward, so it ends.
  for (size_t at = first;;) {
    Entry e;
    if (!ReadEntry(bytes, at, &e, error)) return false;
    if (e.next == 0) return true;
    if (e.next <= at) {
      *error = "zoo directory chain turns back at offset " + std::to_string(at);
      return false;
    }
    at = e.next;
    if (e.deleted) continue;
    ZooEntry z;
    z.member.directory = e.directory;
    z.member.name = e.longName.empty() ? e.shortName : e.longName;
    z.member.dosDateTime = e.dosDateTime;
    z.member.originalSize = e.originalSize;
    z.member.method = e.method;
    z.dataAt = e.dataAt;
    z.storedSize = e.storedSize;
    z.crc = e.crc;
    z.path = z.member.directory.empty() ? z.member.name : z.member.directory + "/" + z.member.name;
    if (e.dataAt > bytes.size() || bytes.size() - e.dataAt < e.storedSize) {
      *error = "data of \"" + z.path + "\" runs past the end of the archive";
      return false;
    }
    if (!visit(z)) return false;
  }
}

}  // namespace

bool DecodeZooData(ByteSource& packed, const ZooEntry& z, const ByteSink& out, std::string* error) {
  uint16_t crc = 0;
  const ByteSink checked = [&](const uint8_t* data, size_t size) {
    crc = Crc16(data, size, crc);
    out(data, size);
  };
  bool ok = false;
  if (z.member.method == 0) {
    ok = z.storedSize == z.member.originalSize;
    if (!ok) *error = "stored size differs from the original size";
    if (ok && !CopyBytes(packed, z.storedSize, checked)) {
      ok = false;
      *error = kPackedDataEndsEarly;
    }
  } else if (z.member.method == 1) {
    // Only other programs write zoo's LZW, so it is decoded whole.
    std::string input;
    CopyBytes(packed, z.storedSize,
              [&](const uint8_t* bytes, size_t n) { input.append(reinterpret_cast<const char*>(bytes), n); });
    std::vector<uint8_t> data;
    ok = DecodeZooLzw(reinterpret_cast<const uint8_t*>(input.data()), input.size(), z.member.originalSize, &data,
                      error);
    if (ok) checked(data.data(), data.size());
  } else if (z.member.method == 2) {
    ok = DecodeLzhStream("-lh5-", packed, z.storedSize, z.member.originalSize, checked, error);
  } else {
    *error = "unknown method " + std::to_string(z.member.method);
  }
  if (ok && crc != z.crc) {
    ok = false;
    *error = "CRC error";
  }
  if (!ok) *error = "\"" + z.path + "\": " + *error;
  return ok;
}

bool WalkZooArchive(const FileBytes& bytes, const std::function<bool(const ZooEntry&)>& visit, std::string* error) {
  return Walk(bytes, visit, error);
}

bool ReadZooArchive(const std::string& bytes, std::vector<ZooMember>* members, std::string* error) {
  members->clear();
  return Walk(
      bytes,
      [&](const ZooEntry& z) {
        ZooMember m = z.member;
        MemorySource packed(reinterpret_cast<const uint8_t*>(bytes.data()) + z.dataAt, z.storedSize);
        if (!DecodeZooData(
                packed, z,
                [&m](const uint8_t* data, size_t n) { m.data.append(reinterpret_cast<const char*>(data), n); }, error))
          return false;
        members->push_back(std::move(m));
        return true;
      },
      error);
}

std::string ZooConfinedPath(const std::string& directory, const std::string& name) {
  if (dos::ConfinedPath(name).empty()) return "";
  return dos::ConfinedPath(directory + "/" + name);
}

}  // namespace codecs
