// libFuzzer target: any bytes given to the ARJ header reader must give an answer, never
// a crash or a hang; every member it lists must lie inside the archive, and a refusal
// must say why and list nothing. Built with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codecs/arj/arj_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string archive(reinterpret_cast<const char*>(data), size);
  codecs::ArjArchive result;
  std::string error;
  if (!codecs::ReadArjHeaders(archive, &result, &error)) {
    if (error.empty() || !result.members.empty()) abort();
    return 0;
  }
  for (const codecs::ArjMember& m : result.members)
    if (m.dataOffset > size || m.packedSize > size - m.dataOffset) abort();
  return 0;
}
