#include "codecs/arc/lzw_compressor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace codecs {

namespace {

constexpr int kInitBits = 9;
constexpr int32_t kClearCode = 256;
constexpr int32_t kFirstFree = 257;
constexpr size_t kCheckGap = 10000;  // bytes of input between two ratio checks once the table is full

// Codes that map (prefix code, next byte) to the code of the longer string.
class StringTable {
 public:
  StringTable() : slots_(kSlots) {}
  void Clear() { std::fill(slots_.begin(), slots_.end(), Slot{}); }
  struct Slot {
    uint32_t key = 0;  // (prefix << 8 | byte) + 1; 0 marks an empty slot
    int32_t code = 0;
  };
  static uint32_t Key(int32_t prefix, uint8_t byte) {
    return (static_cast<uint32_t>(prefix) << 8 | byte) + 1;
  }
  // The slot holding key, or the empty slot where it belongs.
  Slot* Find(uint32_t key) {
    uint32_t h = (key * 2654435761u) >> (32 - kSlotBits);
    while (slots_[h].key != 0 && slots_[h].key != key) h = (h + 1) & (kSlots - 1);
    return &slots_[h];
  }

 private:
  static constexpr int kSlotBits = 15;  // twice the 8192 codes of 13 bits
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  std::vector<Slot> slots_;
};

class CodeWriter {
 public:
  CodeWriter(int maxBits, std::string* out)
      : max_bits_(maxBits), max_max_code_(1 << maxBits), out_(out) {}

  int32_t free_entry = kFirstFree;
  bool clear_pending = false;

  void Put(int32_t code) {
    for (int i = 0; i < bits_; ++i)
      if (code >> i & 1) buffer_[(offset_ + i) >> 3] |= static_cast<uint8_t>(1u << ((offset_ + i) & 7));
    offset_ += bits_;
    if (offset_ == bits_ * 8) FlushGroup();
    // A change of code width starts a new group; the rest of the current one is padding.
    if (free_entry > max_code_ || clear_pending) {
      if (offset_ > 0) FlushGroup();
      if (clear_pending) {
        bits_ = kInitBits;
        clear_pending = false;
      } else {
        ++bits_;
      }
      max_code_ = bits_ == max_bits_ ? max_max_code_ : (1 << bits_) - 1;
    }
  }

  void Finish() {
    if (offset_ > 0) out_->append(reinterpret_cast<const char*>(buffer_), (offset_ + 7) / 8);
    offset_ = 0;
  }

  int32_t max_max_code() const { return max_max_code_; }

 private:
  void FlushGroup() {
    out_->append(reinterpret_cast<const char*>(buffer_), bits_);
    std::memset(buffer_, 0, sizeof buffer_);
    offset_ = 0;
  }

  const int max_bits_;
  const int32_t max_max_code_;
  std::string* out_;
  int bits_ = kInitBits;
  int32_t max_code_ = (1 << kInitBits) - 1;
  uint8_t buffer_[16] = {};
  int offset_ = 0;  // bits used in buffer_
};

}  // namespace

std::string LzwCompress(const uint8_t* data, size_t size, int maxBits) {
  std::string out;
  if (size == 0) return out;
  out.reserve(size / 2 + 64);
  StringTable table;
  CodeWriter writer(maxBits, &out);
  size_t checkpoint = kCheckGap;
  int64_t ratio = 0;
  int32_t prefix = data[0];
  for (size_t i = 1; i < size; ++i) {
    uint8_t byte = data[i];
    uint32_t key = StringTable::Key(prefix, byte);
    StringTable::Slot* slot = table.Find(key);
    if (slot->key != 0) {
      prefix = slot->code;
      continue;
    }
    writer.Put(prefix);
    prefix = byte;
    if (writer.free_entry < writer.max_max_code()) {
      *slot = {key, writer.free_entry++};
    } else if (i + 1 >= checkpoint) {
      // The table is full: keep it while the ratio improves, clear it when it does not.
      checkpoint = i + 1 + kCheckGap;
      int64_t in = static_cast<int64_t>(i + 1);
      int64_t written = static_cast<int64_t>(out.size()) + 1;
      int64_t now = (in << 8) / written;
      if (now > ratio) {
        ratio = now;
      } else {
        ratio = 0;
        table.Clear();
        writer.free_entry = kFirstFree;
        writer.clear_pending = true;
        writer.Put(kClearCode);
      }
    }
  }
  writer.Put(prefix);
  writer.Finish();
  return out;
}

}  // namespace codecs
