#include "codecs/arj/arj_header.h"

#include "codecs/crc.h"
#include "codecs/little_endian.h"

namespace codecs {

namespace {

constexpr size_t kMaxBasicHeader = 2600;
constexpr size_t kFixedPart = 30;  // the fields before the name, in the oldest headers

const uint8_t* Bytes(const std::string& s, size_t at) {
  return reinterpret_cast<const uint8_t*>(s.data()) + at;
}

std::string At(size_t offset) { return " at offset " + std::to_string(offset); }

// One block from `pos`: the basic header's bytes (empty for the end header) and the
// offset past its extended headers.
bool ReadBlock(const std::string& d, size_t pos, std::string* basic, size_t* next, std::string* error) {
  if (pos + 4 > d.size() || Bytes(d, pos)[0] != 0x60 || Bytes(d, pos)[1] != 0xEA) {
    *error = pos + 4 > d.size() ? "ARJ archive ends without its end header" + At(pos)
                                : "no ARJ header" + At(pos);
    return false;
  }
  size_t size = GetLe(d, pos + 2, 2);
  if (size == 0) {
    basic->clear();
    *next = pos + 4;
    return true;
  }
  if (size < kFixedPart || size > kMaxBasicHeader) {
    *error = "ARJ header of " + std::to_string(size) + " bytes" + At(pos);
    return false;
  }
  size_t at = pos + 4;
  if (at + size + 4 > d.size()) {
    *error = "ARJ header runs past the end of the archive" + At(pos);
    return false;
  }
  if (Crc32(Bytes(d, at), size) != GetLe(d, at + size, 4)) {
    *error = "ARJ header CRC does not match" + At(pos);
    return false;
  }
  *basic = d.substr(at, size);
  at += size + 4;
  // Extended headers: a size, that many bytes and their CRC-32, until a size of 0.
  for (;;) {
    if (at + 2 > d.size()) {
      *error = "ARJ extended header runs past the end of the archive" + At(at);
      return false;
    }
    size_t extended = GetLe(d, at, 2);
    at += 2;
    if (extended == 0) break;
    if (at + extended + 4 > d.size() || Crc32(Bytes(d, at), extended) != GetLe(d, at + extended, 4)) {
      *error = "ARJ extended header damaged" + At(at - 2);
      return false;
    }
    at += extended + 4;
  }
  *next = at;
  return true;
}

// The NUL-ended name and comment after the fixed part of a basic header.
bool ReadTexts(const std::string& basic, size_t pos, std::string* name, std::string* comment,
               std::string* error) {
  size_t first = Bytes(basic, 0)[0];
  size_t nameEnd = first < kFixedPart ? std::string::npos : basic.find('\0', first);
  size_t commentEnd = nameEnd == std::string::npos ? nameEnd : basic.find('\0', nameEnd + 1);
  if (commentEnd == std::string::npos) {
    *error = "ARJ header fields do not fit in the header" + At(pos);
    return false;
  }
  *name = basic.substr(first, nameEnd - first);
  *comment = basic.substr(nameEnd + 1, commentEnd - nameEnd - 1);
  for (char& c : *name)
    if (c == '\\') c = '/';
  return true;
}

bool ReadMember(const std::string& d, const std::string& basic, size_t pos, size_t dataOffset,
                ArjMember* m, std::string* error) {
  if (!ReadTexts(basic, pos, &m->name, &m->comment, error)) return false;
  m->flags = Bytes(basic, 0)[4];
  m->method = Bytes(basic, 0)[5];
  m->fileType = Bytes(basic, 0)[6];
  m->hostOs = Bytes(basic, 0)[3];
  m->stamp = GetLe(basic, 8, 4);
  m->packedSize = GetLe(basic, 12, 4);
  m->originalSize = GetLe(basic, 16, 4);
  m->crc32 = GetLe(basic, 20, 4);
  m->dataOffset = dataOffset;
  if (m->fileType == kArjMainHeader || m->fileType > kArjChapterLabel) {
    *error = "ARJ member " + m->name + " of file type " + std::to_string(m->fileType) + At(pos);
    return false;
  }
  if (m->flags & (kArjFlagVolume | kArjFlagExtFile)) {
    *error = "ARJ member " + m->name + " is split across volumes" + At(pos);
    return false;
  }
  if (m->packedSize > d.size() - dataOffset) {
    *error = "ARJ member " + m->name + " runs past the end of the archive" + At(pos);
    return false;
  }
  return true;
}

bool ReadAll(const std::string& d, ArjArchive* result, std::string* error) {
  std::string basic;
  size_t pos = 0;
  if (!ReadBlock(d, 0, &basic, &pos, error)) return false;
  if (basic.empty() || Bytes(basic, 0)[6] != kArjMainHeader) {
    *error = "ARJ archive without a main header at offset 0";
    return false;
  }
  if (!ReadTexts(basic, 0, &result->name, &result->comment, error)) return false;
  result->flags = Bytes(basic, 0)[4];
  result->created = GetLe(basic, 8, 4);
  for (;;) {
    size_t next = 0;
    if (!ReadBlock(d, pos, &basic, &next, error)) return false;
    if (basic.empty()) {
      if (next != d.size()) {
        *error = "bytes after the ARJ end header" + At(next);
        return false;
      }
      return true;
    }
    ArjMember m;
    if (!ReadMember(d, basic, pos, next, &m, error)) return false;
    result->members.push_back(m);
    pos = next + m.packedSize;
  }
}

}  // namespace

bool IsArjVolume(const std::string& d) {
  std::string basic, error;
  size_t pos = 0;
  if (!ReadBlock(d, 0, &basic, &pos, &error) || basic.empty() || Bytes(basic, 0)[6] != kArjMainHeader) return false;
  if (Bytes(basic, 0)[4] & kArjMainFlagVolume) return true;
  for (;;) {
    size_t next = 0;
    if (!ReadBlock(d, pos, &basic, &next, &error) || basic.empty()) return false;
    if (Bytes(basic, 0)[4] & (kArjFlagVolume | kArjFlagExtFile)) return true;
    pos = next + GetLe(basic, 12, 4);
  }
}

bool ReadArjHeaders(const std::string& d, ArjArchive* result, std::string* error) {
  *result = ArjArchive();
  if (ReadAll(d, result, error)) return true;
  *result = ArjArchive();
  return false;
}

}  // namespace codecs
