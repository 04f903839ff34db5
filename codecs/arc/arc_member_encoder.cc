#include "codecs/arc/arc_member_encoder.h"

#include "codecs/arc/lzw_compressor.h"
#include "codecs/arc/rle90.h"

namespace codecs {

namespace {

std::string Encode(const std::string& data, uint8_t method) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  switch (method) {
    case kArcPacked:
      return Rle90Pack(bytes, data.size());
    case kArcCrunched: {
      std::string packed = Rle90Pack(bytes, data.size());
      return std::string(1, '\x0c') +
             LzwCompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), 12);
    }
    case kArcSquashed:
      return LzwCompress(bytes, data.size(), 13);
    default:
      return data;
  }
}

}  // namespace

EncodedMember EncodeArcMember(const std::string& data, uint8_t method) {
  if (method != 0) return {method, Encode(data, method)};
  EncodedMember best{kArcStored, data};
  for (uint8_t candidate : {kArcPacked, kArcCrunched, kArcSquashed}) {
    std::string bytes = Encode(data, candidate);
    if (bytes.size() < best.bytes.size()) best = {candidate, std::move(bytes)};
  }
  return best;
}

}  // namespace codecs
