#include "codecs/crc.h"

#include <array>
#include <cstring>

// CODECS_CRC_TABLES_ONLY builds the tables alone, so that a test checks them on a
// processor that would fold.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(CODECS_CRC_TABLES_ONLY)
#include <immintrin.h>
#define CODECS_CRC_FOLDS 1
#endif

namespace codecs {

namespace {

// Tables for sixteen bytes a step: table[0] is the usual one byte at a time; table[k][i]
// is the remainder of byte i followed by k zero bytes, so sixteen independent lookups
// cover sixteen bytes.
template <typename Crc>
using Tables = std::array<std::array<Crc, 256>, 16>;

template <typename Crc>
Tables<Crc> MakeTables(Crc polynomial) {
  Tables<Crc> t{};
  for (unsigned i = 0; i < 256; ++i) {
    Crc c = static_cast<Crc>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<Crc>((c >> 1) ^ polynomial) : static_cast<Crc>(c >> 1);
    t[0][i] = c;
  }
  for (int k = 1; k < 16; ++k)
    for (unsigned i = 0; i < 256; ++i) t[k][i] = static_cast<Crc>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
  return t;
}

inline uint32_t Le32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The reflected CRC of data, both widths alike (a CRC-16 sits in the low bits).
template <typename Crc>
Crc Update(const Tables<Crc>& t, const uint8_t* data, size_t size, uint32_t crc) {
  auto four = [&t](uint32_t w, int k) {
    return t[k + 3][w & 0xFF] ^ t[k + 2][(w >> 8) & 0xFF] ^ t[k + 1][(w >> 16) & 0xFF] ^ t[k][w >> 24];
  };
  for (; size >= 16; data += 16, size -= 16)
    crc = four(Le32(data) ^ crc, 12) ^ four(Le32(data + 4), 8) ^ four(Le32(data + 8), 4) ^ four(Le32(data + 12), 0);
  for (; size >= 8; data += 8, size -= 8) crc = four(Le32(data) ^ crc, 4) ^ four(Le32(data + 4), 0);
  for (; size > 0; ++data, --size) crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
  return static_cast<Crc>(crc);
}

// A reflected CRC by carry-less multiplication, 64 bytes a step: four 16-byte lanes, each
// folded forward over the 64 bytes the others take, then the lanes folded into one; the 16
// bytes left stand for all before them (their CRC from zero is the CRC so far). Folding
// keeps the data's remainder modulo a polynomial of degree 32: the CRC-32 polynomial, or
// the CRC-16 one times x^16, which keeps the remainder modulo the CRC-16 polynomial too.
// The constants are x^544, x^480 (across 64 bytes) and x^160, x^96 (across 16) modulo
// that polynomial, bit reflected over 33 bits. Only for 64 bytes or more.
struct FoldConstants {
  uint64_t by4Low, by4High, by1Low, by1High;
};
constexpr FoldConstants kFold32{0x154442bd4, 0x1c6e41596, 0x1751997d0, 0x0ccaa009e};
constexpr FoldConstants kFold16{0x1b0c2, 0x0bffa, 0x1d0c2, 0x18cc2};

#ifdef CODECS_CRC_FOLDS
__attribute__((target("pclmul"))) inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

template <typename Crc>
__attribute__((target("pclmul"))) Crc FoldCrc(const FoldConstants& f, const Tables<Crc>& t, const uint8_t*& data,
                                              size_t& size, uint32_t crc) {
  const __m128i by4 = _mm_set_epi64x(static_cast<int64_t>(f.by4High), static_cast<int64_t>(f.by4Low));
  const __m128i by1 = _mm_set_epi64x(static_cast<int64_t>(f.by1High), static_cast<int64_t>(f.by1Low));
  __m128i a = _mm_xor_si128(Load16(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i b = Load16(data + 16), c = Load16(data + 32), d = Load16(data + 48);
  data += 64;
  size -= 64;
  for (; size >= 64; data += 64, size -= 64) {
    a = Fold(a, by4, Load16(data));
    b = Fold(b, by4, Load16(data + 16));
    c = Fold(c, by4, Load16(data + 32));
    d = Fold(d, by4, Load16(data + 48));
  }
  a = Fold(Fold(Fold(a, by1, b), by1, c), by1, d);
  uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), a);
  return Update(t, rest, 16, 0);
}

// Whether this processor multiplies without carries.
bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul");
  return can;
}
#endif

// Folds data 64 bytes a step where the processor can, moving data and size past what it
// took, and answers the CRC so far; elsewhere (other processors) the tables take it all.
template <typename Crc>
uint32_t FoldWhereItCan(const FoldConstants& f, const Tables<Crc>& t, const uint8_t*& data, size_t& size,
                        uint32_t crc) {
#ifdef CODECS_CRC_FOLDS
  if (size >= 64 && CanFold()) return FoldCrc(f, t, data, size, crc);
#endif
  return crc;
}

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc) {
  static const auto tables = MakeTables<uint16_t>(0xA001);
  crc = static_cast<uint16_t>(FoldWhereItCan(kFold16, tables, data, size, crc));
  return Update(tables, data, size, crc);
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const auto tables = MakeTables<uint32_t>(0xEDB88320u);
  crc = ~crc;
  crc = FoldWhereItCan(kFold32, tables, data, size, crc);
  return ~Update(tables, data, size, crc);
}

}  // namespace codecs
