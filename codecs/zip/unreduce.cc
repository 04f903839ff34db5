#include "codecs/zip/unreduce.h"

#include <array>
#include <cstddef>

#include "codecs/bit_reader.h"

namespace codecs {

namespace {

constexpr unsigned kDle = 0x90;
constexpr unsigned kMaxFollowers = 32;

// The bytes that most often follow one byte, and the width of an index into them.
struct FollowerSet {
  unsigned size = 0;
  int indexBits = 0;
  std::array<uint8_t, kMaxFollowers> bytes{};
};

// The bits an index into a set of `size` takes: what size - 1 needs, but at least one
// (a set of one byte still spends a bit on its index).
int IndexBits(unsigned size) {
  int bits = 1;
  while ((1u << bits) < size) ++bits;
  return bits;
}

class Expander {
 public:
  Expander(std::string_view packed, int factor, uint32_t size, std::string* out, std::string* error)
      : in_(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()),
        factor_(factor),
        lengthMask_(0xFFu >> factor),
        size_(size),
        out_(out),
        error_(error) {}

  bool Run() {
    if (!ReadFollowerSets()) return false;
    enum { kLiteral, kAfterDle, kMoreLength, kDistance } state = kLiteral;
    unsigned last = 0, v = 0, length = 0;
    while (out_->size() < size_) {
      unsigned c = 0;
      if (!NextByte(sets_[last], &c)) return false;
      last = c;
      switch (state) {
        case kLiteral:
          if (c == kDle) state = kAfterDle;
          else out_->push_back(static_cast<char>(c));
          break;
        case kAfterDle:
          if (c == 0) {
            out_->push_back(static_cast<char>(kDle));
            state = kLiteral;
            break;
          }
          v = c;
          length = c & lengthMask_;
          state = length == lengthMask_ ? kMoreLength : kDistance;
          break;
        case kMoreLength:
          length += c;
          state = kDistance;
          break;
        case kDistance:
          Copy((v >> (8 - factor_)) * 256 + c + 1, length + 3);
          state = kLiteral;
          break;
      }
    }
    return true;
  }

 private:
  bool Fail(const std::string& what) {
    *error_ = what;
    return false;
  }

  // The next `count` bits (1 to 8) as a number whose bit 0 came first; false at the end.
  bool Read(int count, unsigned* value) {
    *value = in_.Get(count);
    return !in_.Overrun();
  }

  bool Truncated() {
    return Fail("reduced data ends after " + std::to_string(out_->size()) + " of " + std::to_string(size_) +
                " bytes");
  }

  // Stored from the set of byte 255 down to that of byte 0: six bits of size, then
  // the bytes, eight bits each.
  bool ReadFollowerSets() {
    for (int j = 255; j >= 0; --j) {
      FollowerSet& set = sets_[j];
      if (!Read(6, &set.size)) return Fail("reduced data ends in its follower sets");
      if (set.size > kMaxFollowers)
        return Fail("the follower set of byte " + std::to_string(j) + " holds " + std::to_string(set.size) +
                    " bytes, more than 32");
      set.indexBits = IndexBits(set.size);
      for (unsigned i = 0; i < set.size; ++i) {
        unsigned byte;
        if (!Read(8, &byte)) return Fail("reduced data ends in its follower sets");
        set.bytes[i] = static_cast<uint8_t>(byte);
      }
    }
    return true;
  }

  // The next byte of the repeat-coded stream: eight bits as they are, or after a 0 bit
  // an index into the follower set of the byte before.
  bool NextByte(const FollowerSet& set, unsigned* byte) {
    unsigned escape = 1;
    if (set.size > 0 && !Read(1, &escape)) return Truncated();
    if (escape) return Read(8, byte) || Truncated();
    unsigned index;
    if (!Read(set.indexBits, &index)) return Truncated();
    if (index >= set.size)
      return Fail("follower index " + std::to_string(index) + " past a set of " + std::to_string(set.size) +
                  " after " + std::to_string(out_->size()) + " bytes");
    *byte = set.bytes[index];
    return true;
  }

  // Bytes from `distance` back, one at a time so that a copy may repeat its own output;
  // before the start of the member there are zeros.
  void Copy(size_t distance, size_t length) {
    for (; length > 0 && out_->size() < size_; --length) {
      size_t at = out_->size();
      out_->push_back(at < distance ? '\0' : (*out_)[at - distance]);
    }
  }

  LsbBitReader in_;  // each byte's least significant bit first
  const int factor_;
  const unsigned lengthMask_;
  const size_t size_;
  std::string* out_;
  std::string* error_;
  std::array<FollowerSet, 256> sets_{};
};

}  // namespace

bool Unreduce(std::string_view packed, int method, uint32_t originalSize, std::string* out,
              std::string* error) {
  out->clear();
  if (method < kZipFirstReduced || method > kZipLastReduced) {
    *error = "method " + std::to_string(method) + " is not one of reduce's (2 to 5)";
    return false;
  }
  if (originalSize == 0) return true;
  if (Expander(packed, method - 1, originalSize, out, error).Run()) return true;
  out->clear();
  return false;
}

}  // namespace codecs
