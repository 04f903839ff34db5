#include "codecs/lzh/prefix_code.h"

namespace codecs {

bool PrefixCode::Build(const uint8_t* lengths, int n) {
  for (uint16_t& c : count_) c = 0;
  for (int i = 0; i < n; ++i) {
    if (lengths[i] > kMaxBits) return false;
    ++count_[lengths[i]];
  }
  count_[0] = 0;
  // Each length may take at most what the shorter codes leave free.
  int64_t free = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    free = free * 2 - count_[len];
    if (free < 0) return false;
  }
  // Symbols by length, then symbol: each length's run starts where the shorter ones end.
  uint32_t next[kMaxBits + 1] = {};
  for (int len = 1; len < kMaxBits; ++len) next[len + 1] = next[len] + count_[len];
  symbols_.resize(next[kMaxBits] + count_[kMaxBits]);
  for (int i = 0; i < n; ++i) {
    if (lengths[i] != 0) symbols_[next[lengths[i]]++] = static_cast<uint16_t>(i);
  }
  BuildFast();
  return true;
}

void PrefixCode::BuildFast() {
  fast_.fill(kLonger);
  uint32_t first = 0;
  size_t index = 0;
  for (int len = 1; len <= kFastBits; ++len) {
    for (uint32_t k = 0; k < count_[len]; ++k) {
      const uint32_t code = first + k;
      const uint16_t entry = static_cast<uint16_t>(symbols_[index + k] << 5 | len);
      const uint32_t from = code << (kFastBits - len), to = (code + 1) << (kFastBits - len);
      for (uint32_t at = from; at < to; ++at) fast_[at] = entry;
    }
    index += count_[len];
    first = (first + count_[len]) << 1;
  }
}

PrefixCode PrefixCode::FromRuns(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<uint8_t> lengths;
  for (const auto& [length, count] : runs) lengths.insert(lengths.end(), count, static_cast<uint8_t>(length));
  PrefixCode code;
  code.Build(lengths.data(), static_cast<int>(lengths.size()));
  return code;
}

void PrefixCode::BuildSingle(int symbol) {
  // Its entries take no bits; no longer code is left to find.
  fast_.fill(static_cast<uint16_t>(symbol << 5));
  for (uint16_t& c : count_) c = 0;
  symbols_.clear();
}

int PrefixCode::DecodeLonger(MsbBitReader& in, uint32_t bits) const {
  uint32_t first = 0;  // first code of the current length
  uint32_t index = 0;  // position of that code's symbol in symbols_
  for (int len = 1; len <= kMaxBits; ++len) {
    const uint32_t code = bits >> (kMaxBits - len);
    if (code - first < count_[len]) {
      in.Skip(len);
      return symbols_[index + (code - first)];
    }
    index += count_[len];
    first = (first + count_[len]) << 1;
  }
  return -1;
}

}  // namespace codecs
