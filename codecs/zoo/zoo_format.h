// The layout facts that the ZOO reader and writer share (codecs/zoo/FORMAT.md).
#pragma once
#include <cstddef>
#include <cstdint>

namespace codecs {

constexpr uint32_t kZooTag = 0xFDC4A7DC;   // in the archive header and in every entry
constexpr size_t kZooShortNameSize = 13;   // the 8.3 name and its NUL
constexpr size_t kZooType2EntrySize = 56;  // a type-2 entry before its variable part

}  // namespace codecs
