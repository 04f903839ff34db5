#include "testkit/reducer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace testkit {

namespace {

// Bits into bytes, each byte's least significant bit first.
class LowFirstBits {
 public:
  void Put(int count, unsigned value) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) bytes_.push_back('\0');
      if (value >> i & 1) bytes_.back() = static_cast<char>(bytes_.back() | 1 << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int used_ = 0;
};

int IndexBits(size_t size) {
  int bits = 1;
  while ((size_t{1} << bits) < size) ++bits;
  return bits;
}

// The longest earlier match at `at` within the factor's reach, {length, distance}.
std::pair<size_t, size_t> LongestMatch(std::string_view data, size_t at, size_t reach, size_t longest) {
  std::pair<size_t, size_t> best{0, 0};
  for (size_t distance = 1; distance <= std::min(at, reach); ++distance) {
    size_t length = 0;
    while (length < longest && at + length < data.size() && data[at + length] == data[at + length - distance])
      ++length;
    if (length > best.first) best = {length, distance};
  }
  return best;
}

}  // namespace

std::string RepeatCode(std::string_view data, int method) {
  const int factor = method - 1;
  const unsigned mask = 0xFFu >> factor;
  const size_t reach = (size_t{0xFF} >> (8 - factor)) * 256 + 256;
  std::string coded;
  for (size_t at = 0; at < data.size();) {
    auto [length, distance] = LongestMatch(data, at, reach, mask + 255 + 3);
    const unsigned high = static_cast<unsigned>((distance - 1) >> 8) << (8 - factor);
    // V = 0 would read as a literal 90: a three-byte repeat from near by stays literal.
    if (length < 3 || (length == 3 && high == 0)) {
      coded += data[at];
      if (data[at] == kDle) coded += '\0';
      ++at;
      continue;
    }
    const unsigned extra = static_cast<unsigned>(length - 3);
    coded += kDle;
    coded += static_cast<char>(high | std::min(extra, mask));
    if (extra >= mask) coded += static_cast<char>(extra - mask);
    coded += static_cast<char>((distance - 1) & 0xFF);
    at += length;
  }
  return coded;
}

FollowerSets ChooseFollowers(std::string_view coded, size_t limit) {
  std::vector<std::array<int, 256>> counts(256, std::array<int, 256>{});
  uint8_t last = 0;
  for (char c : coded) {
    ++counts[last][static_cast<uint8_t>(c)];
    last = static_cast<uint8_t>(c);
  }
  FollowerSets sets;
  for (int j = 0; j < 256; ++j) {
    std::vector<int> followers;
    for (int k = 0; k < 256; ++k)
      if (counts[j][k] > 0) followers.push_back(k);
    std::stable_sort(followers.begin(), followers.end(),
                     [&](int a, int b) { return counts[j][a] > counts[j][b]; });
    for (size_t i = 0; i < followers.size() && i < limit; ++i) sets[j] += static_cast<char>(followers[i]);
  }
  return sets;
}

std::string FollowerCode(std::string_view coded, const FollowerSets& sets) {
  LowFirstBits bits;
  for (int j = 255; j >= 0; --j) {
    bits.Put(6, static_cast<unsigned>(sets[j].size()));
    for (char c : sets[j]) bits.Put(8, static_cast<uint8_t>(c));
  }
  uint8_t last = 0;
  for (char c : coded) {
    const std::string& set = sets[last];
    const size_t index = set.find(c);
    if (!set.empty()) bits.Put(1, index == std::string::npos);
    if (index == std::string::npos) bits.Put(8, static_cast<uint8_t>(c));
    else bits.Put(IndexBits(set.size()), static_cast<unsigned>(index));
    last = static_cast<uint8_t>(c);
  }
  return bits.bytes();
}

std::string Reduce(std::string_view data, int method, size_t followerLimit) {
  const std::string coded = RepeatCode(data, method);
  return FollowerCode(coded, ChooseFollowers(coded, followerLimit));
}

}  // namespace testkit
