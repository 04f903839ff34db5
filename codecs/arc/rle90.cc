#include "codecs/arc/rle90.h"

#include <algorithm>

namespace codecs {

namespace {
constexpr uint8_t kDle = 0x90;
constexpr size_t kMaxRun = 255;  // a count byte holds the whole run, first byte included

// Writes a run of `run` bytes c in packed form at w, at most two bytes a byte of the run;
// answers the end of what it wrote.
inline char* PackRun(uint8_t c, size_t run, char* w) {
  if (c == kDle) {
    // Readers repeat the last byte that was not an escaped 0x90, so every 0x90 of a run
    // is written escaped.
    for (size_t k = 0; k < run; ++k) {
      *w++ = static_cast<char>(kDle);
      *w++ = '\0';
    }
    return w;
  }
  while (run > 0) {
    const size_t piece = run < kMaxRun ? run : kMaxRun;
    run -= piece;
    if (piece < 3) {
      for (size_t k = 0; k < piece; ++k) *w++ = static_cast<char>(c);
    } else {
      *w++ = static_cast<char>(c);
      *w++ = static_cast<char>(kDle);
      *w++ = static_cast<char>(piece);
    }
  }
  return w;
}

void PutRun(uint8_t c, size_t run, std::string* out) {
  const size_t at = out->size();
  out->resize(at + 2 * run);
  out->resize(static_cast<size_t>(PackRun(c, run, out->data() + at) - out->data()));
}

}  // namespace

// The run held from the last piece goes on into this one or is written; every run that
// ends inside the piece is written; the piece's last run is held.
void Rle90Packer::Put(const uint8_t* data, size_t size, std::string* out) {
  size_t i = 0;
  if (byte_ >= 0) {
    while (i < size && data[i] == byte_) ++i;
    run_ += i;
    if (i == size) return;
    PutRun(static_cast<uint8_t>(byte_), run_, out);
    byte_ = -1;
  }
  if (i == size) return;
  const size_t at = out->size();
  out->resize(at + 2 * (size - i));
  char* w = out->data() + at;
  for (;;) {
    const uint8_t c = data[i];
    size_t run = 1;
    while (i + run < size && data[i + run] == c) ++run;
    if (i + run == size) {
      byte_ = c;
      run_ = run;
      break;
    }
    w = PackRun(c, run, w);
    i += run;
  }
  out->resize(static_cast<size_t>(w - out->data()));
}

void Rle90Packer::Finish(std::string* out) {
  if (byte_ >= 0) PutRun(static_cast<uint8_t>(byte_), run_, out);
  byte_ = -1;
  run_ = 0;
}

std::string Rle90Pack(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size + size / 64 + 16);
  Rle90Packer packer;
  packer.Put(data, size, &out);
  packer.Finish(&out);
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
