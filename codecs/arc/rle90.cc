#include "codecs/arc/rle90.h"

namespace codecs {

namespace {
constexpr uint8_t kDle = 0x90;
constexpr size_t kMaxRun = 255;  // a count byte holds the whole run, first byte included
}  // namespace

std::string Rle90Pack(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size + size / 64 + 16);
  size_t i = 0;
  while (i < size) {
    uint8_t c = data[i];
    size_t run = 1;
    while (i + run < size && data[i + run] == c) ++run;
    i += run;
    if (c == kDle) {
      // Readers repeat the last byte that was not an escaped 0x90, so every 0x90 of a run
      // is written escaped.
      for (size_t k = 0; k < run; ++k) out += {static_cast<char>(kDle), '\0'};
      continue;
    }
    while (run > 0) {
      size_t piece = run < kMaxRun ? run : kMaxRun;
      run -= piece;
      if (piece < 3) {
        out.append(piece, static_cast<char>(c));
      } else {
        out += static_cast<char>(c);
        out += static_cast<char>(kDle);
        out += static_cast<char>(piece);
      }
    }
  }
  return out;
}

}  // namespace codecs
