#include "codecs/zip/zip_member.h"

#include <cstdio>

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/member.h"
#include "codecs/zip/unreduce.h"

namespace codecs {

namespace {

std::string Hex32(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

}  // namespace

std::string ZipMethodName(uint16_t method) {
  switch (method) {
    case kZipStored: return "store";
    case 1: return "shrink";
    case 6: return "implode";
    case 8: return "deflate";
    case 9: return "deflate64";
    case 12: return "bzip2";
  }
  if (method >= kZipFirstReduced && method <= kZipLastReduced)
    return "reduce " + std::to_string(method - 1);
  return "method " + std::to_string(method);
}

bool ReadZipMember(std::string_view archive, const ZipEntry& entry, std::string* data, std::string* error) {
  const std::string where = "\"" + entry.member.name + "\": ";
  data->clear();
  if (IsEncrypted(entry)) {
    *error = where + "encrypted";
    return false;
  }
  if (entry.dataOffset > archive.size() || archive.size() - entry.dataOffset < entry.compressedSize) {
    *error = where + "its data lies outside the archive";
    return false;
  }
  std::string_view packed = archive.substr(entry.dataOffset, entry.compressedSize);
  if (entry.method == kZipStored) {
    if (entry.compressedSize != entry.originalSize) {
      *error = where + "stored with " + std::to_string(entry.compressedSize) + " bytes for " +
               std::to_string(entry.originalSize);
      return false;
    }
    data->assign(packed);
  } else if (entry.method >= kZipFirstReduced && entry.method <= kZipLastReduced) {
    if (!Unreduce(packed, entry.method, entry.originalSize, data, error)) {
      *error = where + *error;
      return false;
    }
  } else {
    *error = where + ZipMethodName(entry.method) + " is not expanded here";
    return false;
  }
  const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(data->data()), data->size());
  if (crc != entry.crc32) {
    *error = where + "CRC-32 " + Hex32(crc) + " where the directory gives " + Hex32(entry.crc32);
    data->clear();
    return false;
  }
  return true;
}

}  // namespace codecs
