// Length-limited Huffman code lengths and the canonical codes built from them,
// as the static-Huffman LHA methods assign them (shorter codes first, equal
// lengths in symbol order).
#pragma once
#include <cstdint>

namespace codecs {

// Sets lengths[0..n) to a prefix code of at most maxBits bits that keeps
// sum(freq * length) small. Unused symbols get length 0. Returns the number of
// used symbols; when it is 1, that symbol's length is left 0 (the caller stores
// such a table in its single-symbol form).
int BuildCodeLengths(const uint32_t* freq, int n, int maxBits, uint8_t* lengths);

// Canonical codes for the given lengths (lengths <= 16).
void BuildCanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes);

}  // namespace codecs
