// libFuzzer target: any bytes given to the reduce expander, under any factor and size,
// must give exactly that many bytes or a text, never a crash, a read past them or a hang.
// The first byte picks the method, the next three the size. Built with -DMORVEL_FUZZ=ON
// and clang.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codecs/zip/unreduce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int method = codecs::kZipFirstReduced + (data[0] & 3);
  const uint32_t originalSize = data[1] | data[2] << 8 | data[3] << 16;
  std::string_view packed(reinterpret_cast<const char*>(data + 4), size - 4);
  std::string out, error;
  if (codecs::Unreduce(packed, method, originalSize, &out, &error)) {
    if (out.size() != originalSize) abort();
  } else if (error.empty() || !out.empty()) {
    abort();
  }
  return 0;
}
