// libFuzzer target, built twice: as crushed_fuzz (PAK_FUZZ_METHOD 10) and as
// distilled_fuzz (11). Any bytes as a member must give the member's size exactly or a text
// saying what is wrong, never a crash, a read past the input or a hang. The first two bytes
// give the original size. Built with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codecs/arc/arc_member_decoder.h"
#include "codecs/arc/crushed.h"
#include "codecs/arc/distilled.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t originalSize = (size_t{data[0]} << 8 | data[1]) * 4;
  std::string out, error;
  bool decoded = PAK_FUZZ_METHOD == codecs::kPakCrushed
                     ? codecs::DecodeCrushed(data + 2, size - 2, originalSize, &out, &error)
                     : codecs::DecodeDistilled(data + 2, size - 2, originalSize, &out, &error);
  if (decoded ? out.size() != originalSize : error.empty() || out.size() > originalSize) abort();
  return 0;
}
