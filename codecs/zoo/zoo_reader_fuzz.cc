// libFuzzer target: any bytes given to the zoo reader, or to its LZW decoder,
// must give an answer, never a crash, a hang or a read outside them. Built
// with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/zoo/zoo_lzw.h"
#include "codecs/zoo/zoo_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<codecs::ZooMember> members;
  std::string error;
  if (codecs::ReadZooArchive(bytes, &members, &error)) {
    for (const codecs::ZooMember& m : members) {
      if (m.data.size() != m.originalSize) abort();
    }
  } else if (error.empty()) {
    abort();
  }
  if (size >= 2) {
    const std::vector<uint8_t> packed(data + 2, data + size);
    std::vector<uint8_t> out;
    const uint64_t originalSize = data[0] | data[1] << 8;
    if (codecs::DecodeZooLzw(packed.data(), packed.size(), originalSize, &out, &error) && out.size() != originalSize)
      abort();
  }
  return 0;
}
