#include "codecs/arc/arc_member_decoder.h"

#include <functional>

#include "codecs/arc/arc_member_encoder.h"
#include "codecs/arc/crushed.h"
#include "codecs/arc/distilled.h"
#include "codecs/arc/lzw_expander.h"
#include "codecs/arc/rle90.h"
#include "codecs/crc.h"

namespace codecs {

namespace {

constexpr int kArcOldStored = 1;
constexpr int kCrunchedBits = 12;
constexpr int kSquashedBits = 13;

// Undoes the run-length packing of the bytes handed to Put, writing at most `limit` bytes
// to the sink in pieces.
class Unpack90 {
 public:
  Unpack90(size_t limit, const ByteSink& out) : limit_(limit), out_(out) {}
  // False when a run comes before any byte to repeat.
  bool Put(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (!unpacker_.Put(data[i], limit_ - static_cast<size_t>(out_.handed()), &out_.bytes())) return false;
      out_.FlushIfFull();
    }
    return true;
  }
  void Flush() { out_.Flush(); }

 private:
  Rle90Unpacker unpacker_;
  const size_t limit_;
  PieceBuffer out_;
};

bool Unpack(const std::function<bool(const ByteSink&)>& produce, size_t originalSize, const ByteSink& out,
            std::string* error) {
  Unpack90 unpack(originalSize, out);
  bool damaged = false;
  const bool ok = produce([&](const uint8_t* data, size_t size) { damaged = damaged || !unpack.Put(data, size); });
  unpack.Flush();
  if (!ok) return false;
  if (damaged) *error = "a run before any byte to repeat";
  return !damaged;
}

// The rest of a source whose first piece has been looked at.
class RestOf : public ByteSource {
 public:
  RestOf(ByteSource& in, const uint8_t* piece, size_t size) : in_(in), piece_(piece), size_(size) {}
  size_t Next(const uint8_t** data) override {
    if (size_ == 0) return in_.Next(data);
    *data = piece_;
    const size_t n = size_;
    size_ = 0;
    return n;
  }

 private:
  ByteSource& in_;
  const uint8_t* piece_;
  size_t size_;
};

bool Crunched(ByteSource& in, size_t size, size_t originalSize, const ByteSink& out, std::string* error) {
  const uint8_t* piece = nullptr;
  const size_t n = size == 0 ? 0 : in.Next(&piece);
  if (n == 0 || piece[0] != kCrunchedBits) {
    *error = "crunched data without its 12-bit mark";
    return false;
  }
  RestOf rest(in, piece + 1, n - 1);
  // Run-length packing at worst doubles the bytes (every 0x90 escaped).
  return Unpack([&](const ByteSink& packed) { return LzwExpand(rest, kCrunchedBits, 2 * originalSize + 2, packed, error); },
                originalSize, out, error);
}

// Crushed and distilled members are decoded whole.
bool Whole(ByteSource& in, size_t size, int method, size_t originalSize, const ByteSink& out, std::string* error) {
  std::string packed;
  packed.reserve(size);
  CopyBytes(in, size, [&](const uint8_t* data, size_t n) { packed.append(reinterpret_cast<const char*>(data), n); });
  const auto* data = reinterpret_cast<const uint8_t*>(packed.data());
  std::string decoded;
  const bool ok = method == kPakCrushed ? DecodeCrushed(data, packed.size(), originalSize, &decoded, error)
                                        : DecodeDistilled(data, packed.size(), originalSize, &decoded, error);
  if (ok) out(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size());
  return ok;
}

bool Decode(ByteSource& in, size_t size, int method, size_t originalSize, const ByteSink& out, std::string* error) {
  switch (method) {
    case kArcOldStored:
    case kArcStored:
      CopyBytes(in, size, out);
      return true;
    case kArcPacked:
      // Data that ends early comes out short, which the check of the size tells.
      return Unpack(
          [&](const ByteSink& packed) {
            CopyBytes(in, size, packed);
            return true;
          },
          originalSize, out, error);
    case kArcCrunched:
      return Crunched(in, size, originalSize, out, error);
    case kArcSquashed:
      return LzwExpand(in, kSquashedBits, originalSize, out, error);
    case kPakCrushed:
    case kPakDistilled:
      return Whole(in, size, method, originalSize, out, error);
    default:
      *error = "compression method " + std::to_string(method) + " is not decoded here";
      return false;
  }
}

}  // namespace

bool IsDecodedArcMethod(int method) {
  return method == kArcOldStored || method == kArcStored || method == kArcPacked || method == kArcCrunched ||
         method == kArcSquashed || method == kPakCrushed || method == kPakDistilled;
}

bool DecodeArcStream(ByteSource& in, size_t size, int method, size_t originalSize, uint16_t crc16,
                     const ByteSink& out, std::string* error) {
  uint64_t decoded = 0;
  uint16_t crc = 0;
  const ByteSink counted = [&](const uint8_t* data, size_t n) {
    decoded += n;
    crc = Crc16(data, n, crc);
    out(data, n);
  };
  if (!Decode(in, size, method, originalSize, counted, error)) return false;
  if (decoded != originalSize) {
    *error = "decoded to " + std::to_string(decoded) + " bytes, the header says " + std::to_string(originalSize);
    return false;
  }
  if (crc != crc16) {
    *error = "CRC-16 mismatch, the data is damaged";
    return false;
  }
  return true;
}

bool DecodeArcMember(const uint8_t* data, size_t size, int method, size_t originalSize, uint16_t crc16,
                     std::string* out, std::string* error) {
  out->clear();
  MemorySource in(data, size);
  return DecodeArcStream(in, size, method, originalSize, crc16,
                         [out](const uint8_t* bytes, size_t n) { out->append(reinterpret_cast<const char*>(bytes), n); },
                         error);
}

}  // namespace codecs
