#include "codecs/lzh/huffman.h"

#include <algorithm>
#include <vector>

namespace codecs {

namespace {

// Moffat and Katajainen's in-place computation of optimal code lengths:
// on entry a[0..n) holds frequencies in ascending order, on exit the length of
// each of those symbols.
void MinimumRedundancy(uint32_t* a, int n) {
  if (n == 1) {
    a[0] = 0;
    return;
  }
  a[0] += a[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < n - 1; ++next) {
    if (leaf >= n || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = next;
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= n || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = next;
    } else {
      a[next] += a[leaf++];
    }
  }
  a[n - 2] = 0;
  for (int next = n - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
  int avail = 1, used = 0, depth = 0, root2 = n - 2, next = n - 1;
  while (avail > 0) {
    while (root2 >= 0 && static_cast<int>(a[root2]) == depth) {
      ++used;
      --root2;
    }
    while (avail > used) {
      a[next--] = depth;
      --avail;
    }
    avail = 2 * used;
    ++depth;
    used = 0;
  }
}

}  // namespace

int BuildCodeLengths(const uint32_t* freq, int n, int maxBits, uint8_t* lengths) {
  std::vector<int> symbols;
  symbols.reserve(n);
  for (int i = 0; i < n; ++i) {
    lengths[i] = 0;
    if (freq[i] != 0) symbols.push_back(i);
  }
  const int used = static_cast<int>(symbols.size());
  if (used <= 1) return used;

  // Ascending frequency; ties broken by symbol so the result is deterministic.
  std::sort(symbols.begin(), symbols.end(), [&](int a, int b) {
    return freq[a] != freq[b] ? freq[a] < freq[b] : a < b;
  });
  std::vector<uint32_t> work(used);
  for (int i = 0; i < used; ++i) work[i] = freq[symbols[i]];
  MinimumRedundancy(work.data(), used);

  // Count codes per length, folding the too-long ones into maxBits, then
  // restore a complete code: each step moves one leaf from the deepest level
  // below an existing shallower leaf.
  std::vector<int> count(maxBits + 1, 0);
  for (int i = 0; i < used; ++i) ++count[std::min<int>(work[i], maxBits)];
  uint64_t kraft = 0;
  for (int len = 1; len <= maxBits; ++len) kraft += uint64_t{static_cast<uint64_t>(count[len])} << (maxBits - len);
  const uint64_t full = uint64_t{1} << maxBits;
  while (kraft > full) {
    --count[maxBits];
    for (int len = maxBits - 1; len > 0; --len) {
      if (count[len] != 0) {
        --count[len];
        count[len + 1] += 2;
        break;
      }
    }
    --kraft;
  }

  // The rarest symbols take the longest codes.
  int index = 0;
  for (int len = maxBits; len >= 1; --len) {
    for (int k = 0; k < count[len]; ++k) lengths[symbols[index++]] = static_cast<uint8_t>(len);
  }
  return used;
}

void BuildCanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
  uint32_t count[18] = {};
  for (int i = 0; i < n; ++i) ++count[lengths[i]];
  count[0] = 0;
  uint32_t next[18] = {};
  uint32_t code = 0;
  for (int len = 1; len <= 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (int i = 0; i < n; ++i) {
    codes[i] = lengths[i] ? static_cast<uint16_t>(next[lengths[i]]++) : 0;
  }
}

}  // namespace codecs
