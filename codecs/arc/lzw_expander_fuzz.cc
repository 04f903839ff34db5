// libFuzzer target: any bytes given to the LZW expander, with either width ARC uses (12
// bits for crunched, 13 for squashed), must give an answer within the limit or a text
// saying what is wrong, never a crash, a read past the input or a hang. The first byte
// picks the width and the limit. Built with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codecs/arc/lzw_expander.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int maxBits = data[0] & 1 ? 13 : 12;
  size_t limit = static_cast<size_t>(data[0] >> 1) * 512;
  std::string out = "x", error;
  bool expanded = codecs::LzwExpand(data + 1, size - 1, maxBits, limit, &out, &error);
  if (out.size() - 1 > limit || out[0] != 'x' || (!expanded && error.empty())) abort();
  return 0;
}
