#include "codecs/arc/lzw_expander.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace codecs {

namespace {

constexpr int kInitBits = 9;
constexpr int32_t kClearCode = 256;

// Codes of the current width, read in groups of eight: a change of width (or a clear)
// drops what is left of the group, as the compressor pads it.
class CodeReader {
 public:
  CodeReader(ByteSource& in, int maxBits) : in_(in), max_bits_(maxBits), max_max_code_(1 << maxBits) {}

  int32_t free_entry = kClearCode + 1;
  bool clear_pending = false;

  // The next code, or -1 at the end of the data.
  int32_t Get() {
    if ((clear_pending || offset_ >= group_bits_ || free_entry > max_code_) && !NextGroup()) return -1;
    // A code of 9 to 13 bits spans two bytes of the group or three (the group is followed
    // by zeros to read into).
    const int first = offset_ >> 3;
    const uint32_t v = group_[first] | static_cast<uint32_t>(group_[first + 1]) << 8 |
                       static_cast<uint32_t>(group_[first + 2]) << 16;
    const int32_t code = static_cast<int32_t>(v >> (offset_ & 7) & ((1u << bits_) - 1));
    offset_ += bits_;
    return code;
  }

 private:
  // Reads the next group, of the width that the table's size or a clear asks for; false at
  // the end of the data. Apart from Get, which is inlined.
  [[gnu::noinline]] bool NextGroup() {
    if (free_entry > max_code_) {
      ++bits_;
      max_code_ = bits_ == max_bits_ ? max_max_code_ : (1 << bits_) - 1;
    }
    if (clear_pending) {
      bits_ = kInitBits;
      max_code_ = (1 << bits_) - 1;
      clear_pending = false;
    }
    const size_t bytes = Fill(static_cast<size_t>(bits_));
    if (bytes == 0) return false;
    offset_ = 0;
    group_bits_ = static_cast<int>(bytes * 8) - (bits_ - 1);
    return group_bits_ > 0;
  }

  // Copies the next group of up to `want` bytes into group_, zeros after it; its size.
  size_t Fill(size_t want) {
    size_t got = 0;
    while (got < want) {
      if (next_ == size_) {
        size_ = ended_ ? 0 : in_.Next(&piece_);
        next_ = 0;
        if (size_ == 0) {
          ended_ = true;
          break;
        }
      }
      const size_t n = std::min(want - got, size_ - next_);
      std::memcpy(group_ + got, piece_ + next_, n);
      next_ += n;
      got += n;
    }
    std::memset(group_ + got, 0, sizeof group_ - got);
    return got;
  }

  ByteSource& in_;
  const int max_bits_;
  const int32_t max_max_code_;
  const uint8_t* piece_ = nullptr;
  size_t size_ = 0;
  size_t next_ = 0;
  bool ended_ = false;
  uint8_t group_[16] = {};  // a group of up to 13 codes' bytes, and room to read past it
  int group_bits_ = 0;
  int offset_ = 0;
  int bits_ = kInitBits;
  int32_t max_code_ = (1 << kInitBits) - 1;
};

// The expanded bytes, at most `limit` of them, gathered into pieces for the sink.
class Output {
 public:
  Output(uint64_t limit, const ByteSink& sink) : limit_(limit), out_(sink) {}
  // Room for the next n bytes, to be filled before the next call; null when they would
  // take the output past the limit. The buffer is grown a piece at a time and cut to what
  // was filled when handed over, so that no string pays for a resize.
  uint8_t* Append(size_t n) {
    std::string& bytes = out_.bytes();
    if (used_ >= kHandAt) Flush();
    if (out_.handed() + used_ + n > limit_) return nullptr;
    if (bytes.size() < used_ + n) bytes.resize(used_ + n + kHandAt);
    uint8_t* room = reinterpret_cast<uint8_t*>(bytes.data()) + used_;
    used_ += n;
    return room;
  }
  void Flush() {
    out_.bytes().resize(used_);
    out_.Flush();
    used_ = 0;
  }

 private:
  static constexpr size_t kHandAt = size_t{1} << 16;
  const uint64_t limit_;
  PieceBuffer out_;
  size_t used_ = 0;  // of out_.bytes()
};

// Every string is written straight into the output, last byte first, its length known
// from the table: each entry holds its prefix, its last byte and its length.
bool Expand(ByteSource& in, int maxBits, Output& out, std::string* error) {
  CodeReader reader(in, maxBits);
  const size_t entries = size_t{1} << maxBits;
  std::vector<int32_t> prefix(entries, 0);
  std::vector<uint8_t> suffix(entries, 0);
  std::vector<uint32_t> length(entries, 1);
  for (int32_t c = 0; c < 256; ++c) suffix[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  int32_t old = reader.Get();
  if (old < 0) return true;
  if (old > 255) {
    *error = "LZW data starts with code " + std::to_string(old);
    return false;
  }
  uint8_t first = static_cast<uint8_t>(old);
  uint8_t* w = out.Append(1);
  if (!w) {
    *error = "LZW data runs past the original size";
    return false;
  }
  *w = first;
  for (int32_t code; (code = reader.Get()) >= 0;) {
    if (code == kClearCode) {
      reader.free_entry = kClearCode;
      reader.clear_pending = true;
      if ((code = reader.Get()) < 0) break;
    }
    const int32_t incoming = code;
    // A code one past the table is the previous string and its own first byte.
    const bool repeat = code >= reader.free_entry;
    if (repeat) {
      if (code > reader.free_entry) {
        *error = "LZW code " + std::to_string(code) + " names no string yet";
        return false;
      }
      code = old;
    }
    size_t k = length[static_cast<size_t>(code)] + (repeat ? 1 : 0);
    if (!(w = out.Append(k))) {
      *error = "LZW data runs past the original size";
      return false;
    }
    if (repeat) w[--k] = first;
    for (; k > 1; code = prefix[static_cast<size_t>(code)]) w[--k] = suffix[static_cast<size_t>(code)];
    // A clear lets later codes redefine an entry an earlier one leads through: a chain
    // that does not end in a byte where its length says goes round in a loop.
    if (code > 255) {
      *error = "LZW code " + std::to_string(incoming) + " leads round in a loop";
      return false;
    }
    first = static_cast<uint8_t>(code);
    w[0] = first;
    if (reader.free_entry < (1 << maxBits)) {
      const size_t entry = static_cast<size_t>(reader.free_entry);
      prefix[entry] = old;
      suffix[entry] = first;
      length[entry] = length[static_cast<size_t>(old)] + 1;
      ++reader.free_entry;
    }
    old = incoming;
  }
  return true;
}

}  // namespace

bool LzwExpand(ByteSource& in, int maxBits, uint64_t limit, const ByteSink& sink, std::string* error) {
  Output out(limit, sink);
  const bool ok = Expand(in, maxBits, out, error);
  out.Flush();
  return ok;
}

bool LzwExpand(const uint8_t* data, size_t size, int maxBits, size_t limit, std::string* out,
               std::string* error) {
  MemorySource in(data, size);
  return LzwExpand(in, maxBits, limit,
                   [out](const uint8_t* bytes, size_t n) { out->append(reinterpret_cast<const char*>(bytes), n); },
                   error);
}

}  // namespace codecs
