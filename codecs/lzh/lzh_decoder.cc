// The table of methods, as lhasa keeps one: the method id, the size of its
// window and the decoder of its family.
#include "codecs/lzh/lzh_decoder.h"

#include <algorithm>

#include "codecs/bit_reader.h"
#include "codecs/lzh/decode_output.h"
#include "codecs/lzh/method_decoders.h"

namespace codecs {

namespace {

using MethodDecoder = bool (*)(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);

struct Method {
  const char* id;
  int windowBits;         // 0: stored
  MethodDecoder decode;   // nullptr: stored
};

constexpr Method kMethods[] = {
    {"-lh0-", 0, nullptr},     {"-lz4-", 0, nullptr},     {"-lh1-", 12, DecodeLh1},
    {"-lh2-", 13, DecodeLh2},  {"-lh3-", 13, DecodeLh3},  {"-lh4-", 12, DecodeLh5},
    {"-lh5-", 13, DecodeLh5},  {"-lh6-", 15, DecodeLh5},  {"-lh7-", 16, DecodeLh5},
    {"-lzs-", 11, DecodeLzs},  {"-lz5-", 12, DecodeLz5},
};

const Method* FindMethod(const std::string& id) {
  for (const Method& m : kMethods) {
    if (id == m.id) return &m;
  }
  return nullptr;
}

}  // namespace

bool IsKnownLzhMethod(const std::string& method) { return FindMethod(method) != nullptr; }

bool DecodeLzhStream(const std::string& method, ByteSource& packed, uint64_t packedSize, uint64_t originalSize,
                     const ByteSink& sink, std::string* error) {
  const Method* m = FindMethod(method);
  if (m == nullptr) {
    *error = "unknown LZH method " + method;
    return false;
  }
  if (m->decode == nullptr) {
    if (packedSize != originalSize) {
      *error = "stored data of " + std::to_string(packedSize) + " bytes for an original size of " +
               std::to_string(originalSize);
      return false;
    }
    if (CopyBytes(packed, originalSize, sink)) return true;
    *error = kPackedDataEndsEarly;
    return false;
  }
  MsbBitReader in(packed);
  DecodeOutput output(originalSize, size_t{1} << m->windowBits, sink);
  if (!m->decode(in, m->windowBits, output, error)) {
    *error = method + ": " + *error;
    return false;
  }
  output.Finish();
  return true;
}

bool DecodeLzhData(const std::string& method, const uint8_t* packed, size_t packedSize, uint64_t originalSize,
                   std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  out->reserve(static_cast<size_t>(std::min<uint64_t>(originalSize, uint64_t{1} << 24)));
  MemorySource source(packed, packedSize);
  if (DecodeLzhStream(method, source, packedSize, originalSize,
                      [out](const uint8_t* data, size_t size) { out->insert(out->end(), data, data + size); }, error))
    return true;
  out->clear();
  return false;
}

}  // namespace codecs
