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
      const size_t bytes = Fill(static_cast<size_t>(bits_));
      if (bytes == 0) return -1;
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
  // False when the string would take the output past the limit.
  bool PutReversed(const std::string& string) {
    if (out_.handed() + out_.bytes().size() + string.size() > limit_) return false;
    out_.bytes().append(string.rbegin(), string.rend());
    out_.FlushIfFull();
    return true;
  }
  void Flush() { out_.Flush(); }

 private:
  const uint64_t limit_;
  PieceBuffer out_;
};

bool Expand(ByteSource& in, int maxBits, Output& out, std::string* error) {
  CodeReader reader(in, maxBits);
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
  uint8_t first = static_cast<uint8_t>(old);
  if (!out.PutReversed(std::string(1, static_cast<char>(first)))) {
    *error = "LZW data runs past the original size";
    return false;
  }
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
    if (!out.PutReversed(stack)) {
      *error = "LZW data runs past the original size";
      return false;
    }
    if (reader.free_entry < (1 << maxBits)) {
      prefix[static_cast<size_t>(reader.free_entry)] = old;
      suffix[static_cast<size_t>(reader.free_entry)] = first;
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
