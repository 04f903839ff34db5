// libFuzzer target: any bytes, under any method and original size, must give
// exactly that many bytes or an error, never a crash or a read outside them.
// Built with -DMORVEL_FUZZ=ON and clang. Input: one byte choosing the method,
// three bytes of original size, then the packed data.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/lzh/lzh_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kMethods[] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-",
                                         "-lh6-", "-lh7-", "-lzs-", "-lz4-", "-lz5-"};
  if (size < 4) return 0;
  const std::string method = kMethods[data[0] % (sizeof kMethods / sizeof kMethods[0])];
  const uint64_t originalSize = data[1] | data[2] << 8 | (data[3] & 0x0F) << 16;
  // A copy of exactly the packed bytes, so that the sanitizer sees any read past them.
  const std::vector<uint8_t> packed(data + 4, data + size);
  std::vector<uint8_t> out;
  std::string error;
  if (codecs::DecodeLzhData(method, packed.data(), packed.size(), originalSize, &out, &error)) {
    if (out.size() != originalSize) abort();
  } else if (error.empty()) {
    abort();
  }
  return 0;
}
