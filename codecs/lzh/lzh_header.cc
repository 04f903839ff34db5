#include "codecs/lzh/lzh_header.h"

#include <algorithm>

#include "codecs/file_bytes.h"
#include "codecs/little_endian.h"
#include "platform/dos/dos_path.h"
#include "platform/host/confined_dir.h"

namespace codecs {

namespace {

// Extended headers from `at`: type byte, data, size of the next one (two bytes in levels 1
// and 2, four in level 3); type 1 holds the file name, 2 the directory (parts separated
// by FF). Answers where the chain ends.
template <typename Bytes>
size_t ReadExtended(const Bytes& d, size_t at, size_t size, int sizeField, std::string* name,
                    std::string* dir) {
  while (size >= 1u + sizeField && size <= d.size() && at <= d.size() - size) {
    unsigned char type = static_cast<unsigned char>(d[at]);
    std::string payload = d.substr(at + 1, size - 1 - sizeField);
    if (type == 1) *name = payload;
    if (type == 2) *dir = payload;
    size_t next = GetLe(d, at + size - sizeField, sizeField);
    at += size;
    size = next;
  }
  return at;
}

std::string JoinedPath(std::string dir, const std::string& name) {
  for (auto& c : dir)
    if (c == '\xFF' || c == '\\') c = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string full = dir + name;
  for (auto& c : full)
    if (c == '\\') c = '/';
  while (!full.empty() && full.back() == '/') full.pop_back();
  return full;
}

// The archive's bytes in memory or a FileBytes.
template <typename Bytes>
bool ReadHeaders(const Bytes& d, std::vector<LzhHeader>* headers, std::string* error) {
  size_t pos = 0;
  while (pos + 24 < d.size() && d[pos] != 0) {
    LzhHeader h;
    h.level = static_cast<unsigned char>(d[pos + 20]);
    h.method = d.substr(pos + 2, 5);
    h.packedSize = GetLe(d, pos + 7, 4);
    h.originalSize = GetLe(d, pos + 11, 4);
    h.stamp = GetLe(d, pos + 15, 4);
    std::string name, dir;
    size_t next;
    if (h.level == 0 || h.level == 1) {
      unsigned headerSize = static_cast<unsigned char>(d[pos]);
      unsigned nameLength = static_cast<unsigned char>(d[pos + 21]);
      if (pos + 22 + nameLength > d.size() || pos + headerSize + 2 > d.size()) {
        *error = "LZH header truncated at offset " + std::to_string(pos);
        return false;
      }
      h.attributes = static_cast<uint8_t>(d[pos + 19]);
      name = d.substr(pos + 22, nameLength);
      if (pos + 24 + nameLength <= d.size()) h.crc = static_cast<uint16_t>(GetLe(d, pos + 22 + nameLength, 2));
      h.dataOffset = pos + headerSize + 2;
      if (h.level == 1) {
        size_t end = ReadExtended(d, h.dataOffset, GetLe(d, pos + headerSize, 2), 2, &name, &dir);
        size_t extended = end - h.dataOffset;
        h.dataOffset = end;
        h.packedSize = h.packedSize >= extended ? static_cast<uint32_t>(h.packedSize - extended) : 0;
      }
      next = pos + headerSize + 2 + GetLe(d, pos + 7, 4);
    } else if (h.level == 2 || h.level == 3) {
      // Level 3 widens the sizes to four bytes and gives the header's own size at 24.
      const int field = h.level == 2 ? 2 : 4;
      const size_t first = h.level == 2 ? 24 : 28;
      if (pos + first + field > d.size()) {
        *error = "LZH header truncated at offset " + std::to_string(pos);
        return false;
      }
      h.crc = static_cast<uint16_t>(GetLe(d, pos + 21, 2));
      size_t chainEnd = ReadExtended(d, pos + first + field, GetLe(d, pos + first, field), field, &name, &dir);
      // OS-9/68k LHA counts its level-2 header without the last next-size field: the
      // data starts where the extended headers end.
      h.dataOffset = std::max<size_t>(pos + GetLe(d, h.level == 2 ? pos : pos + 24, field), chainEnd);
      next = h.dataOffset + h.packedSize;
    } else {
      *error = "LZH header of level " + std::to_string(h.level) + " at offset " + std::to_string(pos);
      return false;
    }
    h.path = JoinedPath(dir, name);
    headers->push_back(h);
    if (next <= pos) {
      *error = "LZH header at offset " + std::to_string(pos) + " leads nowhere";
      return false;
    }
    pos = next;
  }
  return true;
}

}  // namespace

bool ReadLzhHeaders(const std::string& archive, std::vector<LzhHeader>* headers, std::string* error) {
  return ReadHeaders(archive, headers, error);
}

bool ReadLzhHeaders(const FileBytes& archive, std::vector<LzhHeader>* headers, std::string* error) {
  return ReadHeaders(archive, headers, error);
}

std::string LzhUnpackedPath(const std::string& stored) {
  std::string name = stored.substr(0, stored.find('\0'));
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);  // a drive, before ".." is resolved
  for (char& c : name) {
    if (c == '\\') c = '/';
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  return dos::ConfinedPath(dos::Lexical(name));
}

}  // namespace codecs
