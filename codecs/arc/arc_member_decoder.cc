#include "codecs/arc/arc_member_decoder.h"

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

bool Unpack90(const std::string& packed, size_t originalSize, std::string* out, std::string* error) {
  Rle90Unpacker unpacker;
  for (char c : packed) {
    if (!unpacker.Put(static_cast<uint8_t>(c), originalSize, out)) {
      *error = "a run before any byte to repeat";
      return false;
    }
  }
  return true;
}

bool Decode(const uint8_t* data, size_t size, int method, size_t originalSize, std::string* out,
            std::string* error) {
  switch (method) {
    case kArcOldStored:
    case kArcStored:
      out->assign(reinterpret_cast<const char*>(data), size);
      return true;
    case kArcPacked:
      return Unpack90(std::string(reinterpret_cast<const char*>(data), size), originalSize, out, error);
    case kArcCrunched: {
      if (size == 0 || data[0] != kCrunchedBits) {
        *error = "crunched data without its 12-bit mark";
        return false;
      }
      // Run-length packing at worst doubles the bytes (every 0x90 escaped).
      std::string packed;
      return LzwExpand(data + 1, size - 1, kCrunchedBits, 2 * originalSize + 2, &packed, error) &&
             Unpack90(packed, originalSize, out, error);
    }
    case kArcSquashed:
      return LzwExpand(data, size, kSquashedBits, originalSize, out, error);
    case kPakCrushed:
      return DecodeCrushed(data, size, originalSize, out, error);
    case kPakDistilled:
      return DecodeDistilled(data, size, originalSize, out, error);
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

bool DecodeArcMember(const uint8_t* data, size_t size, int method, size_t originalSize, uint16_t crc16,
                     std::string* out, std::string* error) {
  out->clear();
  if (!Decode(data, size, method, originalSize, out, error)) return false;
  if (out->size() != originalSize) {
    *error = "decoded to " + std::to_string(out->size()) + " bytes, the header says " + std::to_string(originalSize);
    return false;
  }
  if (Crc16(reinterpret_cast<const uint8_t*>(out->data()), out->size()) != crc16) {
    *error = "CRC-16 mismatch, the data is damaged";
    return false;
  }
  return true;
}

}  // namespace codecs
