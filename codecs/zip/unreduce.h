// Expands ZIP members that PKZIP 0.8 and 0.9 "reduced" (methods 2 to 5, compression
// factors 1 to 4); FORMAT.md beside this file tells the format.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace codecs {

constexpr int kZipFirstReduced = 2;  // factor 1
constexpr int kZipLastReduced = 5;   // factor 4

// The first originalSize bytes that `packed` expands to under ZIP method `method`
// (2 to 5). Reads nothing past the end of `packed` and writes nothing past originalSize
// (a copy running past it is cut there). False, with *out empty and a text telling what
// and where, for another method, a damaged stream, or one that ends too soon.
bool Unreduce(std::string_view packed, int method, uint32_t originalSize, std::string* out,
              std::string* error);

}  // namespace codecs
