// libFuzzer target: any bytes as a packed member must give the member's size exactly or a
// text saying what is wrong, never a crash, a read past the input or a hang. The first
// byte picks the method, the next two the original size. Built with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codecs/sqz/sqz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t method = static_cast<uint8_t>(1 + data[0] % 4);
  size_t originalSize = (size_t{data[1]} << 8 | data[2]) * 8;
  std::string out, error;
  if (codecs::DecodeSqzMember(data + 3, size - 3, method, originalSize, &out, &error)) {
    if (out.size() != originalSize) abort();
  } else if (error.empty() || out.size() > originalSize) {
    abort();
  }
  return 0;
}
