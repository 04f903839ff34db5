#include "codecs/arc/lzw_compressor.h"

#include <algorithm>
#include <cstring>

namespace codecs {

namespace {

constexpr int kInitBits = 9;
constexpr int32_t kClearCode = 256;
constexpr int32_t kFirstFree = 257;
// Bytes of input between two ratio checks once the table is full: compress 4.0 checks every
// 10000, ARC 5.21 every 2048, which suits members of a few kilobytes and programs, whose
// parts differ, far better (smaller on text too).
constexpr uint64_t kCheckGap = 2048;
constexpr int kSlotBits = 15;  // four times the 8192 codes of 13 bits
constexpr uint32_t kSlots = 1u << kSlotBits;
constexpr int kCodeBits = 13;
constexpr uint16_t kCodeMask = (1u << kCodeBits) - 1;
constexpr uint32_t kGenerations = 1u << (16 - kCodeBits);

inline uint32_t SlotOf(int32_t prefix, uint8_t byte) {
  return ((static_cast<uint32_t>(prefix) << 8 | byte) * 2654435761u) >> (32 - kSlotBits);
}

}  // namespace

LzwCompressor::LzwCompressor(int maxBits, std::string* out)
    : maxBits_(maxBits),
      maxMaxCode_(1 << maxBits),
      out_(out),
      slots_(kSlots),
      stringOf_(size_t{1} << kCodeBits) {
  Reset(out);
}

// A slot of an older generation is empty: clearing the table is a new generation, and
// the slots are wiped only when the generations run out.
void LzwCompressor::ClearTable() {
  if (++generation_ == kGenerations) {
    std::fill(slots_.begin(), slots_.end(), 0);
    generation_ = 1;
  }
}

void LzwCompressor::Reset(std::string* out) {
  out_ = out;
  ClearTable();
  freeEntry_ = kFirstFree;
  clearPending_ = false;
  bits_ = kInitBits;
  maxCode_ = (1 << kInitBits) - 1;
  std::memset(group_, 0, sizeof group_);
  offset_ = 0;
  written_ = 0;
  consumed_ = 0;
  checkpoint_ = kCheckGap;
  ratio_ = 0;
  prefix_ = -1;
}

void LzwCompressor::Emit(const uint8_t* bytes, size_t size) {
  if (out_) out_->append(reinterpret_cast<const char*>(bytes), size);
  written_ += size;
}

void LzwCompressor::FlushGroup() {
  Emit(group_, static_cast<size_t>(bits_));
  std::memset(group_, 0, sizeof group_);
  offset_ = 0;
}

void LzwCompressor::PutCode(int32_t code) {
  // A code of at most 13 bits at a bit offset of at most 7 spans three bytes.
  const uint32_t v = static_cast<uint32_t>(code) << (offset_ & 7);
  uint8_t* at = group_ + (offset_ >> 3);
  at[0] = static_cast<uint8_t>(at[0] | v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  offset_ += bits_;
  if (offset_ == bits_ * 8) FlushGroup();
  // A change of code width starts a new group; the rest of the current one is padding.
  if (freeEntry_ > maxCode_ || clearPending_) {
    if (offset_ > 0) FlushGroup();
    if (clearPending_) {
      bits_ = kInitBits;
      clearPending_ = false;
    } else {
      ++bits_;
    }
    maxCode_ = bits_ == maxBits_ ? maxMaxCode_ : (1 << bits_) - 1;
  }
}

void LzwCompressor::Put(const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_t i = 0;
  if (prefix_ < 0) prefix_ = data[i++];
  uint32_t current = generation_ << kCodeBits;
  int32_t prefix = prefix_;
  for (; i < size; ++i) {
    const uint8_t byte = data[i];
    const uint32_t string = static_cast<uint32_t>(prefix) << 8 | byte;
    uint32_t h = SlotOf(prefix, byte);
    bool found = false;
    for (uint16_t s; (s = slots_[h]) >> kCodeBits == current >> kCodeBits; h = (h + 1) & (kSlots - 1)) {
      const uint16_t code = s & kCodeMask;
      if (stringOf_[code] == string) {
        prefix = code;
        found = true;
        break;
      }
    }
    if (found) continue;
    PutCode(prefix);
    const int32_t extended = prefix;
    prefix = byte;
    const uint64_t in = consumed_ + i + 1;
    if (freeEntry_ < maxMaxCode_) {
      stringOf_[static_cast<size_t>(freeEntry_)] = static_cast<uint32_t>(extended) << 8 | byte;
      slots_[h] = static_cast<uint16_t>(current | static_cast<uint32_t>(freeEntry_));
      ++freeEntry_;
    } else if (in >= checkpoint_) {
      // The table is full: keep it while the ratio improves, clear it when it does not.
      checkpoint_ = in + kCheckGap;
      const int64_t now = static_cast<int64_t>(in << 8) / static_cast<int64_t>(written_ + 1);
      if (now > ratio_) {
        ratio_ = now;
      } else {
        ratio_ = 0;
        ClearTable();
        current = generation_ << kCodeBits;
        freeEntry_ = kFirstFree;
        clearPending_ = true;
        PutCode(kClearCode);
      }
    }
  }
  consumed_ += size;
  prefix_ = prefix;
}

void LzwCompressor::Finish() {
  if (prefix_ < 0) return;
  PutCode(prefix_);
  prefix_ = -1;
  if (offset_ > 0) Emit(group_, static_cast<size_t>((offset_ + 7) / 8));
  offset_ = 0;
}

std::string LzwCompress(const uint8_t* data, size_t size, int maxBits) {
  std::string out;
  LzwCompressor compressor(maxBits, &out);
  compressor.Put(data, size);
  compressor.Finish();
  return out;
}

}  // namespace codecs
