#include "codecs/arc/rle90.h"

#include <algorithm>
#include <cstring>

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

constexpr uint64_t kDles = 0x9090909090909090u;

inline uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The high bit of every byte of v that is zero, and perhaps of some just above one.
inline uint64_t ZeroBytes(uint64_t v) { return (v - 0x0101010101010101u) & ~v & 0x8080808080808080u; }
inline bool HasZeroByte(uint64_t v) { return ZeroBytes(v) != 0; }

// The bytes PackRun writes for a run.
size_t PackedRunSize(uint8_t c, size_t run) {
  if (c == kDle) return 2 * run;
  const size_t rest = run % kMaxRun;
  return run / kMaxRun * 3 + (rest < 3 ? rest : 3);
}

void PutRun(uint8_t c, size_t run, std::string* out) {
  const size_t at = out->size();
  out->resize(at + PackedRunSize(c, run));
  PackRun(c, run, out->data() + at);
}

}  // namespace

template <typename Run>
void Rle90Packer::ForEachRun(const uint8_t* data, size_t size, Run run) {
  size_t i = 0;
  if (byte_ >= 0) {
    while (i < size && data[i] == byte_) ++i;
    run_ += i;
    if (i == size) return;
    run(static_cast<uint8_t>(byte_), run_);
    byte_ = -1;
  }
  while (i < size) {
    const uint8_t c = data[i];
    size_t length = 1;
    while (i + length < size && data[i + length] == c) ++length;
    if (i + length == size) {
      byte_ = c;
      run_ = length;
      return;
    }
    run(c, length);
    i += length;
  }
}

void Rle90Packer::Put(const uint8_t* data, size_t size, std::string* out) {
  // The run held as it stands, then at most two bytes a byte of the piece.
  const size_t at = out->size();
  out->resize(at + (byte_ >= 0 ? PackedRunSize(static_cast<uint8_t>(byte_), run_) : 0) + 2 * size);
  char* w = out->data() + at;
  ForEachRun(data, size, [&](uint8_t c, size_t run) { w = PackRun(c, run, w); });
  out->resize(static_cast<size_t>(w - out->data()));
}

void Rle90Packer::Finish(std::string* out) {
  if (byte_ >= 0) PutRun(static_cast<uint8_t>(byte_), run_, out);
  byte_ = -1;
  run_ = 0;
}

void Rle90Packer::Count(const uint8_t* data, size_t size) {
  const auto count = [&](uint8_t c, size_t run) { counted_ += PackedRunSize(c, run); };
  for (size_t i = 0; i < size;) {
    // From a run's start: eight bytes with no 0x90 and no three equal in a row, the last
    // unlike the byte after them, are runs of one or two, a byte each. Elsewhere, a few
    // bytes at a time the plain way.
    while (byte_ < 0 && size - i >= 10 && data[i + 7] != data[i + 8] && !HasZeroByte(Load8(data + i) ^ kDles)) {
      const uint64_t x = Load8(data + i), y = Load8(data + i + 1), z = Load8(data + i + 2);
      // Bytes where a run of three starts, or may (the mask errs only that way); the last
      // two cannot, being unlike the byte after them.
      if (ZeroBytes(x ^ y) & ZeroBytes(y ^ z) & 0x0000808080808080u) break;
      counted_ += 8;
      i += 8;
    }
    const size_t end = std::min(size, i + 16);
    ForEachRun(data + i, end - i, count);
    i = end;
    // The run held ends where the next byte differs: counted now, the fast way may go on.
    if (byte_ >= 0 && i < size && data[i] != byte_) {
      count(static_cast<uint8_t>(byte_), run_);
      byte_ = -1;
      run_ = 0;
    }
  }
}

uint64_t Rle90Packer::FinishCount() {
  if (byte_ >= 0) counted_ += PackedRunSize(static_cast<uint8_t>(byte_), run_);
  const uint64_t total = counted_;
  byte_ = -1;
  run_ = 0;
  counted_ = 0;
  return total;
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
