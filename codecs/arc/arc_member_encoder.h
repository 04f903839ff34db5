// The bytes of one ARC member in the method that makes them smallest.
#pragma once
#include <cstdint>
#include <string>

namespace codecs {

enum ArcMethod : uint8_t {
  kArcStored = 2,    // the bytes as they are
  kArcPacked = 3,    // run-length packing
  kArcCrunched = 8,  // run-length packing, then 12-bit LZW behind a byte holding 12
  kArcSquashed = 9,  // 13-bit LZW
};

struct EncodedMember {
  uint8_t method = kArcStored;
  std::string bytes;
};

// With method 0 the smallest of the four methods (stored on a tie); otherwise that method.
EncodedMember EncodeArcMember(const std::string& data, uint8_t method = 0);

}  // namespace codecs
