#include "codecs/arc/rle90.h"

#include <algorithm>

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

bool Rle90Unpacker::Put(uint8_t byte, size_t limit, std::string* out) {
  if (!escaped_ && byte == kDle) {
    escaped_ = true;
    return true;
  }
  size_t room = limit - std::min(limit, out->size());
  if (!escaped_) {
    last_ = byte;
    if (room > 0) out->push_back(static_cast<char>(byte));
    return true;
  }
  escaped_ = false;
  if (byte == 0) {
    if (room > 0) out->push_back(static_cast<char>(kDle));
    return true;
  }
  if (last_ < 0) return false;
  out->append(std::min<size_t>(byte - 1u, room), static_cast<char>(last_));
  return true;
}

}  // namespace codecs
