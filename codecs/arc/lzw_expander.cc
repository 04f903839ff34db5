#include "codecs/arc/lzw_expander.h"

#include <algorithm>
#include <vector>

namespace codecs {

namespace {

constexpr int kInitBits = 9;
constexpr int32_t kClearCode = 256;

// Codes of the current width, read in groups of eight: a change of width (or a clear)
// drops what is left of the group, as the compressor pads it.
class CodeReader {
 public:
  CodeReader(const uint8_t* data, size_t size, int maxBits)
      : data_(data), size_(size), max_bits_(maxBits), max_max_code_(1 << maxBits) {}

  int32_t free_entry = kClearCode + 1;
  bool clear_pending = false;

  // The next code, or -1 at the end of the data.
  int32_t Get() {
    if (clear_pending || offset_ >= group_bits_ || free_entry > max_code_) {
      if (free_entry > max_code_) {
        ++bits_;
        max_code_ = bits_ == max_bits_ ? max_max_code_ : (1 << bits_) - 1;
      }
      if (clear_pending) {
        bits_ = kInitBits;
        max_code_ = (1 << bits_) - 1;
        clear_pending = false;
      }
      if (at_ >= size_) return -1;
      group_ = data_ + at_;
      size_t bytes = size_ - at_ < static_cast<size_t>(bits_) ? size_ - at_ : static_cast<size_t>(bits_);
      at_ += bytes;
      offset_ = 0;
      group_bits_ = static_cast<int>(bytes * 8) - (bits_ - 1);
      if (group_bits_ <= 0) return -1;
    }
    // A code of 9 to 13 bits spans two bytes of the group or three.
    const int first = offset_ >> 3;
    uint32_t v = group_[first] | static_cast<uint32_t>(group_[first + 1]) << 8;
    if (((offset_ + bits_ - 1) >> 3) > first + 1) v |= static_cast<uint32_t>(group_[first + 2]) << 16;
    const int32_t code = static_cast<int32_t>(v >> (offset_ & 7) & ((1u << bits_) - 1));
    offset_ += bits_;
    return code;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  const int max_bits_;
  const int32_t max_max_code_;
  size_t at_ = 0;
  const uint8_t* group_ = nullptr;
  int group_bits_ = 0;
  int offset_ = 0;
  int bits_ = kInitBits;
  int32_t max_code_ = (1 << kInitBits) - 1;
};

}  // namespace

bool LzwExpand(const uint8_t* data, size_t size, int maxBits, size_t limit, std::string* out,
               std::string* error) {
  const size_t start = out->size();
  CodeReader reader(data, size, maxBits);
  std::vector<int32_t> prefix(size_t{1} << maxBits, 0);
  std::vector<uint8_t> suffix(size_t{1} << maxBits, 0);
  for (int32_t c = 0; c < 256; ++c) suffix[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  std::string stack;
  int32_t old = reader.Get();
  if (old < 0) return true;
  if (old > 255) {
    *error = "LZW data starts with code " + std::to_string(old);
    return false;
  }
  if (limit == 0) {
    *error = "LZW data runs past the original size";
    return false;
  }
  uint8_t first = static_cast<uint8_t>(old);
  out->push_back(static_cast<char>(first));
  for (int32_t code; (code = reader.Get()) >= 0;) {
    if (code == kClearCode) {
      reader.free_entry = kClearCode;
      reader.clear_pending = true;
      if ((code = reader.Get()) < 0) break;
    }
    const int32_t incoming = code;
    stack.clear();
    if (code >= reader.free_entry) {
      if (code > reader.free_entry) {
        *error = "LZW code " + std::to_string(code) + " names no string yet";
        return false;
      }
      stack.push_back(static_cast<char>(first));
      code = old;
    }
    while (code > 255) {
      // A clear lets later codes redefine an entry an earlier one leads through: its
      // string can be no longer than the table, a chain past that goes round in a loop.
      if (stack.size() > prefix.size()) {
        *error = "LZW code " + std::to_string(incoming) + " leads round in a loop";
        return false;
      }
      stack.push_back(static_cast<char>(suffix[static_cast<size_t>(code)]));
      code = prefix[static_cast<size_t>(code)];
    }
    first = static_cast<uint8_t>(code);
    stack.push_back(static_cast<char>(first));
    if (out->size() - start + stack.size() > limit) {
      *error = "LZW data runs past the original size";
      return false;
    }
    const size_t at = out->size();
    out->resize(at + stack.size());
    std::reverse_copy(stack.begin(), stack.end(), out->begin() + static_cast<std::ptrdiff_t>(at));
    if (reader.free_entry < (1 << maxBits)) {
      prefix[static_cast<size_t>(reader.free_entry)] = old;
      suffix[static_cast<size_t>(reader.free_entry)] = first;
      ++reader.free_entry;
    }
    old = incoming;
  }
  return true;
}

}  // namespace codecs
