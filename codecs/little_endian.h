// Little-endian fields, as every archive header of ours stores its numbers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

// Appends the low 16 or all 32 bits of v, or its low `bytes` bytes, least significant
// byte first; reads such a number back.
void PutLe16(std::string& s, uint32_t v);
void PutLe32(std::string& s, uint32_t v);
void PutLe(std::string& s, uint32_t v, int bytes);
uint32_t GetLe(const uint8_t* p, int bytes);
uint32_t GetLe(const std::string& s, size_t at, int bytes);

}  // namespace codecs
