#include "codecs/zip/zip_member.h"

#include <zlib.h>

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

bool Inflate(std::string_view packed, uint32_t originalSize, std::string* data, std::string* error) {
  // A deflate stream gives at most 1032 bytes for one (a 258-byte copy in two bits and a
  // half): a larger size claimed is a lie, and taking it would take memory for nothing.
  if (originalSize / 1032 > packed.size()) {
    *error = std::to_string(packed.size()) + " deflated bytes cannot give " + std::to_string(originalSize);
    return false;
  }
  z_stream z = {};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {  // raw deflate, no zlib wrapper
    *error = "the inflater cannot start";
    return false;
  }
  data->assign(originalSize, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(data->data());
  z.avail_out = originalSize;
  int rc = inflate(&z, Z_FINISH);
  // One byte more room would tell a stream that holds more than the size said.
  unsigned char extra;
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    z.next_out = &extra;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    if (z.avail_out == 0) rc = Z_DATA_ERROR;
  }
  const uLong out = z.total_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || out != originalSize) {
    *error = rc == Z_STREAM_END ? "deflated to " + std::to_string(out) + " bytes for " + std::to_string(originalSize)
                                : "the deflated data is damaged";
    data->clear();
    return false;
  }
  return true;
}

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
  } else if (entry.method == kZipDeflated) {
    if (!Inflate(packed, entry.originalSize, data, error)) {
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
