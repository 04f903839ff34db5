// libFuzzer target: any bytes given to the ZIP directory reader (and, where it fails, to the
// reading through the local headers) must give an answer,
// never a crash or a hang; every member it lists must lie inside the archive, and reading
// one must give its bytes or a text. Built with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/zip/zip_directory.h"
#include "codecs/zip/zip_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view archive(reinterpret_cast<const char*>(data), size);
  std::vector<codecs::ZipEntry> entries;
  std::string error;
  int64_t shift = 0;
  if (!codecs::ReadZipDirectory(archive, &entries, &error) &&
      !codecs::ReadZipFromLocalHeaders(archive, &entries, &shift, &error)) {
    if (error.empty() || !entries.empty()) abort();
    return 0;
  }
  for (const codecs::ZipEntry& entry : entries) {
    if (entry.dataOffset > size || entry.compressedSize > size - entry.dataOffset) abort();
    std::string bytes;
    if (codecs::ReadZipMember(archive, entry, &bytes, &error)) {
      if (bytes.size() != entry.originalSize) abort();
    } else if (error.empty() || !bytes.empty()) {
      abort();
    }
  }
  return 0;
}
