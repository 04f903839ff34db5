#include "codecs/arc/crushed.h"

#include <memory>

#include "codecs/bit_reader.h"
#include "codecs/arc/rle90.h"

namespace codecs {

namespace {

constexpr int kEntries = 8192;
constexpr int kEndCode = 256;
constexpr int kFirstFree = 257;  // 256 bytes, then the end code
constexpr int kRing = 500;       // how many recent symbols are counted
constexpr int kManyStrings = 375;
constexpr uint8_t kUsed = 4, kNew = 2;
const char kLoop[] = "damaged compressed data (a string that loops)";

class Crusher {
 public:
  Crusher(const uint8_t* data, size_t size, size_t originalSize, std::string* out)
      : in_(data, size), size_(originalSize), out_(out) {
    for (int i = 0; i < 256; ++i) {
      parent_[i] = -1;
      byte_[i] = static_cast<uint8_t>(i);
    }
    parent_[kEndCode] = -1;
  }

  bool Run(std::string* error) {
    while (out_->size() < size_) {
      int symbol = ReadSymbol();
      if (in_.Overrun()) return Fail("the compressed data ends early", error);
      if (symbol == kEndCode) return Fail("the compressed data ends before the member's size", error);
      if (symbol > count_ || (symbol == count_ && (prev_ < 0 || count_ == kEntries)))
        return Fail("damaged compressed data (a code not yet in the table)", error);
      // A code just about to be made (KwKwK) marks the string it extends.
      if (!Mark(symbol < count_ ? symbol : prev_)) return Fail(kLoop, error);
      CountRecent(symbol >= 256);
      if (!Learn(symbol)) return Fail(kLoop, error);
      if (!Emit(symbol, error)) return false;
      if (count_ - kFirstFree >= nextBump_) SetCodeSize(codeBits_ + 1);
    }
    return true;
  }

 private:
  static bool Fail(const std::string& what, std::string* error) {
    *error = what;
    return false;
  }

  // With a prefix bit, 0 means an 8-bit byte and 1 a string code; without, one code of the
  // current size for both, bytes with their bits inverted.
  int ReadSymbol() {
    if (prefixBit_) return in_.Get(1) ? static_cast<int>(in_.Get(codeBits_)) + 256 : static_cast<int>(in_.Get(8));
    int code = static_cast<int>(in_.Get(codeBits_));
    return code < 256 ? code ^ 0xFF : code;
  }

  // Every entry of a string counts as recently used; false when the string loops.
  bool Mark(int symbol) {
    for (int steps = 0; symbol >= 0; symbol = parent_[symbol])
      if (++steps > kEntries) return false;
      else usage_[symbol] = kUsed;
    return true;
  }

  void CountRecent(bool isString) {
    if (ring_[ringAt_]) --recentStrings_;
    ring_[ringAt_] = isString;
    if (isString) ++recentStrings_;
    ringAt_ = (ringAt_ + 1) % kRing;
    bool manyBytes = recentStrings_ < kManyStrings;
    if (manyBytes != prefixBit_) {
      prefixBit_ = manyBytes;
      SetCodeSize(codeBits_);
    }
  }

  // The string codes grow by a bit once the entries added reach the next power of two
  // (less 256 without the prefix bit, whose codes also carry the bytes). The table never
  // passes 8192 entries, so the size stops at 13 bits.
  void SetCodeSize(int bits) {
    codeBits_ = bits;
    nextBump_ = (1 << bits) - (prefixBit_ ? 0 : 256);
  }

  // The previous string followed by the first byte of this one becomes an entry: a new
  // one while there is room, else the least used found by a round from where the last
  // round stopped, every entry passed losing one use.
  bool Learn(int symbol) {
    if (prev_ < 0) {
      prev_ = symbol;
      return true;
    }
    int at = count_;
    if (count_ < kEntries) {
      ++count_;
    } else {
      int least = 256;
      at = -1;
      int index = usageAt_;
      do {
        if (++index == kEntries) index = kFirstFree;
        if (usage_[index] < least) {
          least = usage_[index];
          at = index;
        }
      } while (--usage_[index] != 0 && index != usageAt_);
      usageAt_ = index;
    }
    parent_[at] = static_cast<int16_t>(prev_);
    int first = symbol;
    for (int steps = 0; parent_[first] >= 0; first = parent_[first])
      if (++steps > kEntries) return false;
    byte_[at] = byte_[first];
    usage_[at] = kNew;
    prev_ = symbol;
    return true;
  }

  bool Emit(int symbol, std::string* error) {
    int length = 0;
    for (int s = symbol; s >= 0; s = parent_[s]) {
      if (length == kEntries) return Fail(kLoop, error);
      string_[length++] = byte_[s];
    }
    while (length > 0)
      if (!rle_.Put(string_[--length], size_, out_)) return Fail("damaged compressed data (a run before any byte)", error);
    return true;
  }

  LsbBitReader in_;
  size_t size_;
  std::string* out_;
  Rle90Unpacker rle_;
  int16_t parent_[kEntries] = {};
  uint8_t byte_[kEntries] = {};
  uint8_t usage_[kEntries] = {};
  uint8_t string_[kEntries] = {};
  int count_ = kFirstFree;
  int prev_ = -1;
  int codeBits_ = 1;
  int nextBump_ = 2;
  bool prefixBit_ = true;
  bool ring_[kRing] = {};
  int ringAt_ = 0;
  int recentStrings_ = 0;
  int usageAt_ = kFirstFree;
};

}  // namespace

bool DecodeCrushed(const uint8_t* data, size_t size, size_t originalSize, std::string* out, std::string* error) {
  out->clear();
  error->clear();
  auto crusher = std::make_unique<Crusher>(data, size, originalSize, out);
  return crusher->Run(error);
}

}  // namespace codecs
