#include "codecs/sqz/sqz_decoder.h"

#include "codecs/bit_reader.h"

namespace codecs {

namespace {

constexpr int kMaxCodeBits = 16;
constexpr int kLengthSymbols = 19;    // the code that sends the literal/length code
constexpr int kLiteralSymbols = 511;  // 256 literals, then lengths
constexpr int kDistanceSymbols = 31;
constexpr int kBlockSizeBits = 14;
constexpr size_t kWindow = 0x8000;
constexpr int kSpacesBeforeStart = 64;  // the window starts as zeros, its last 64 bytes spaces
constexpr int kMinMatch = 3;

// Methods 3 and 4: symbols 256..287 are length classes, base and extra bits.
constexpr uint16_t kLengthBase[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20,  24,  28,
                                      32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448};
constexpr uint8_t kLengthExtra[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};
// Methods 2 and 4: distance classes 0..30; methods 1 and 3 use powers of two instead.
constexpr uint16_t kDistanceBase[31] = {0,   1,   2,   3,    4,    5,    7,    9,    13,   17,    25,
                                        33,  49,  65,  97,   129,  193,  257,  385,  513,  769,   1025,
                                        1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[31] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A canonical prefix code (shorter codes first, equal lengths in symbol order), read bit
// by bit; or one symbol sent with no bits at all; or no symbol.
struct PrefixCode {
  int single = -1;
  uint16_t count[kMaxCodeBits + 1] = {};
  uint16_t symbols[kLiteralSymbols] = {};
  int used = 0;
};

// False unless the lengths make a complete code or are all zero (which SQZ.EXE accepts
// as long as nothing is decoded with it).
bool BuildCode(const uint8_t* lengths, int n, PrefixCode* code) {
  *code = PrefixCode();
  for (int s = 0; s < n; ++s) ++code->count[lengths[s]];
  code->count[0] = 0;
  uint32_t space = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) space += uint32_t{code->count[len]} << (kMaxCodeBits - len);
  if (space != 0 && space != (1u << kMaxCodeBits)) return false;
  for (int len = 1; len <= kMaxCodeBits; ++len)
    for (int s = 0; s < n; ++s)
      if (lengths[s] == len) code->symbols[code->used++] = static_cast<uint16_t>(s);
  return true;
}

// The next symbol, or -1 when the code has none.
int Decode(const PrefixCode& code, MsbBitReader& in) {
  if (code.single >= 0) return code.single;
  if (code.used == 0) return -1;
  int value = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    value |= static_cast<int>(in.Get(1));
    if (value - first < code.count[len]) return code.symbols[index + value - first];
    index += code.count[len];
    first = (first + code.count[len]) << 1;
    value <<= 1;
  }
  return -1;  // not reached for a complete code
}

class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size, uint8_t method, size_t originalSize, std::string* out)
      : in_(data, size), method_(method), size_(originalSize), out_(out) {}

  bool Run(std::string* error) {
    size_t left = 0;  // symbols left in the current block
    while (out_->size() < size_) {
      if (left == 0 && !ReadBlock(&left, error)) return false;
      --left;
      if (!Symbol(error)) return false;
      if (in_.Overrun()) return Fail("the compressed data ends early", error);
    }
    return true;
  }

 private:
  static bool Fail(const std::string& what, std::string* error) {
    *error = what;
    return false;
  }

  bool ReadBlock(size_t* symbols, std::string* error) {
    *symbols = in_.Get(kBlockSizeBits);
    if (in_.Overrun()) return Fail("the compressed data ends early", error);
    if (*symbols == 0) return Fail("damaged compressed data (a block of no symbols)", error);
    PrefixCode lengthCode;
    if (!ReadSmallCode(kLengthSymbols, 3, &lengthCode, error) || !ReadLiteralCode(lengthCode, error) ||
        !ReadSmallCode(kDistanceSymbols, -1, &distances_, error))
      return false;
    if (in_.Overrun()) return Fail("the compressed data ends early", error);
    return true;
  }

  // The code lengths of a small code, 5-bit count first: 3 bits a length, 7 meaning "7 or
  // more" with one more 1 bit for each further length and a 0 bit to end; after
  // `zerosAfter` lengths, 2 bits of zero lengths to skip.
  bool ReadSmallCode(int n, int zerosAfter, PrefixCode* code, std::string* error) {
    int count = static_cast<int>(in_.Get(5));
    if (count == 0) return ReadSingle(n, 5, code, error);
    if (count > n) return Fail("damaged compressed data (a code table too long)", error);
    uint8_t lengths[kDistanceSymbols] = {};
    for (int i = 0; i < count;) {
      unsigned peek = in_.Peek(16);
      int len = static_cast<int>(peek >> 13);
      if (len == 7)
        for (unsigned mask = 0x1000; (peek & mask) != 0; mask >>= 1) ++len;
      if (len > kMaxCodeBits) return Fail("damaged compressed data (a code longer than 16 bits)", error);
      in_.Skip(len < 7 ? 3 : len - 3);
      lengths[i++] = static_cast<uint8_t>(len);
      if (i == zerosAfter) i += static_cast<int>(in_.Get(2));
    }
    return Build(lengths, n, code, error);
  }

  // The literal/length code: its lengths sent in the small code just read, where 0 is one
  // zero length, 1 is 3..18 zeros, 2 is 20 or more zeros (7-bit steps, 127 meaning more
  // follow), and 3..18 are the lengths 1..16.
  bool ReadLiteralCode(const PrefixCode& lengthCode, std::string* error) {
    int count = static_cast<int>(in_.Get(9));
    if (count == 0) return ReadSingle(kLiteralSymbols, 9, &literals_, error);
    uint8_t lengths[kLiteralSymbols] = {};
    for (int i = 0; i < count;) {
      int c = Decode(lengthCode, in_);
      if (c < 0) return Fail("damaged compressed data (a symbol from an empty code)", error);
      if (c > 2) {
        lengths[i++] = static_cast<uint8_t>(c - 2);
        continue;
      }
      int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(in_.Get(4)) + 3 : 20;
      for (unsigned step = c == 2 ? 0x7F : 0; step == 0x7F && zeros <= kLiteralSymbols;) {
        step = in_.Get(7);
        zeros += static_cast<int>(step);
        if (in_.Overrun()) return Fail("the compressed data ends early", error);
      }
      i += zeros;
      if (i > kLiteralSymbols) return Fail("damaged compressed data (a code table too long)", error);
    }
    return Build(lengths, kLiteralSymbols, &literals_, error);
  }

  bool ReadSingle(int n, int bits, PrefixCode* code, std::string* error) {
    *code = PrefixCode();
    code->single = static_cast<int>(in_.Get(bits));
    if (code->single >= n) return Fail("damaged compressed data (a single symbol out of range)", error);
    return true;
  }

  static bool Build(const uint8_t* lengths, int n, PrefixCode* code, std::string* error) {
    if (!BuildCode(lengths, n, code)) return Fail("damaged compressed data (a Huffman table that is not a code)", error);
    return true;
  }

  bool Symbol(std::string* error) {
    int c = Decode(literals_, in_);
    if (c < 0) return Fail("damaged compressed data (a symbol from an empty code)", error);
    if (c < 256) {
      out_->push_back(static_cast<char>(c));
      return true;
    }
    size_t length = 0, distance = 0;
    if (!Length(c, &length, error) || !Distance(&distance, error)) return false;
    // Before the start the window holds zeros, and spaces in its last 64 bytes.
    for (size_t i = 0; i < length && out_->size() < size_; ++i) {
      size_t pos = out_->size();
      char b = pos > distance ? (*out_)[pos - distance - 1]
               : distance - pos < kSpacesBeforeStart ? ' '
                                                      : '\0';
      out_->push_back(b);
    }
    return true;
  }

  bool Length(int c, size_t* length, std::string* error) {
    if (method_ <= 2) {
      // Symbols 448..510 stand for two lengths each, one more bit telling which.
      int v = c < 0x1C0 ? c : (c - 0x1C0) * 2 + static_cast<int>(in_.Get(1)) + 0x1C0;
      *length = static_cast<size_t>(v - 256 + kMinMatch);
      return true;
    }
    int k = c - 256;
    if (k >= 32) return Fail("damaged compressed data (a length symbol past the table)", error);
    *length = kMinMatch + kLengthBase[k] + in_.Get(kLengthExtra[k]);
    return true;
  }

  // How far back the copy starts, less one.
  bool Distance(size_t* distance, std::string* error) {
    int p = Decode(distances_, in_);
    if (p < 0) return Fail("damaged compressed data (a symbol from an empty code)", error);
    if (method_ == 1 || method_ == 3) {
      if (p >= 16) return Fail("damaged compressed data (a distance past the window)", error);
      *distance = p < 2 ? static_cast<size_t>(p) : (size_t{1} << (p - 1)) + in_.Get(p - 1);
    } else {
      *distance = kDistanceBase[p] + in_.Get(kDistanceExtra[p]);
    }
    if (*distance >= kWindow) return Fail("damaged compressed data (a distance past the window)", error);
    return true;
  }

  MsbBitReader in_;  // LHA's 16-bit look-ahead: bits past the end read as zeros
  uint8_t method_;
  size_t size_;
  std::string* out_;
  PrefixCode literals_, distances_;
};

}  // namespace

bool DecodeSqzMember(const uint8_t* data, size_t size, uint8_t method, size_t originalSize,
                     std::string* out, std::string* error) {
  out->clear();
  if (method < kSqzFirstPacked || method > kSqzLastPacked) {
    *error = "compression method " + std::to_string(method) + " is not one of SQZ's packing methods 1 to 4";
    return false;
  }
  Decoder decoder(data, size, method, originalSize, out);
  return decoder.Run(error);
}

}  // namespace codecs
