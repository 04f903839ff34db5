#include "codecs/zoo/zoo_lzw.h"

namespace codecs {

namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;
constexpr uint32_t kFirstFree = 258;
constexpr int kMinBits = 9;
constexpr int kMaxBits = 13;
constexpr uint32_t kTableSize = 1u << kMaxBits;

// Codes of `width` bits, least significant bit first.
class CodeReader {
 public:
  CodeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // False when the code would run past the end of the data.
  bool Next(int width, uint32_t* code) {
    if (bit_ + static_cast<uint64_t>(width) > static_cast<uint64_t>(size_) * 8) return false;
    uint32_t v = 0;
    const size_t first = static_cast<size_t>(bit_ / 8);
    for (size_t i = 0; i < 3 && first + i < size_; ++i) v |= static_cast<uint32_t>(data_[first + i]) << (8 * i);
    *code = (v >> (bit_ % 8)) & ((1u << width) - 1);
    bit_ += static_cast<uint64_t>(width);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t bit_ = 0;
};

}  // namespace

bool DecodeZooLzw(const uint8_t* packed, size_t packedSize, uint64_t originalSize, std::vector<uint8_t>* out,
                  std::string* error) {
  std::vector<uint16_t> prefix(kTableSize);
  std::vector<uint8_t> suffix(kTableSize), string(kTableSize);
  CodeReader in(packed, packedSize);
  out->clear();
  int width = kMinBits;
  uint32_t freeCode = kFirstFree;
  int64_t previous = -1;  // none right after a clear
  uint8_t firstOfPrevious = 0;
  for (;;) {
    uint32_t code;
    if (!in.Next(width, &code)) {
      *error = "LZW data ends without its end code";
      return false;
    }
    if (code == kEnd) break;
    if (code == kClear) {
      width = kMinBits;
      freeCode = kFirstFree;
      previous = -1;
      continue;
    }
    // The string of the code, built back to front; a code just being defined
    // stands for the previous string and its own first byte.
    size_t length = 0;
    uint32_t c = code;
    // After a clear only a byte can come; otherwise a code up to the one
    // being defined.
    if (previous < 0 ? code >= 256 : code > freeCode) {
      *error = "invalid LZW code " + std::to_string(code);
      return false;
    }
    if (previous >= 0 && code == freeCode) {
      string[kTableSize - ++length] = firstOfPrevious;
      c = static_cast<uint32_t>(previous);
    }
    while (c >= 256) {
      string[kTableSize - ++length] = suffix[c];
      c = prefix[c];
    }
    string[kTableSize - ++length] = static_cast<uint8_t>(c);
    if (length > originalSize - out->size()) {
      *error = "LZW data runs past the original size";
      return false;
    }
    out->insert(out->end(), string.end() - static_cast<std::ptrdiff_t>(length), string.end());
    const uint8_t first = static_cast<uint8_t>(c);
    if (previous >= 0 && freeCode < kTableSize) {
      prefix[freeCode] = static_cast<uint16_t>(previous);
      suffix[freeCode] = first;
      if (++freeCode >= (1u << width) && width < kMaxBits) ++width;
    }
    previous = code;
    firstOfPrevious = first;
  }
  if (out->size() != originalSize) {
    *error = "LZW data ends after " + std::to_string(out->size()) + " of " + std::to_string(originalSize) + " bytes";
    return false;
  }
  return true;
}

}  // namespace codecs
