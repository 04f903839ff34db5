// DecodeOutput against a plain model (a string that starts with the window's spaces):
// copies near and far, across the span's end and its slides, and each refusal.
#include "codecs/lzh/decode_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace codecs {
namespace {

TEST(DecodeOutputTest, CopiesAsAPlainStringWould) {
  for (const size_t window : {size_t{256}, size_t{8192}, size_t{1} << 17}) {
    const uint64_t total = 400000;
    std::string got;
    DecodeOutput out(total, window, [&](const uint8_t* d, size_t n) { got.append(reinterpret_cast<const char*>(d), n); });
    std::string model(window, ' ');
    std::mt19937 random(static_cast<uint32_t>(window));
    while (model.size() - window < total) {
      const size_t left = total - (model.size() - window);
      if (random() % 3 == 0) {
        const auto byte = static_cast<uint8_t>('a' + random() % 4);
        ASSERT_TRUE(out.Put(byte));
        model += static_cast<char>(byte);
        continue;
      }
      // Mostly short distances, where a copy repeats what it writes, and some far ones.
      const size_t distance = random() % 2 ? 1 + random() % 40 : 1 + random() % window;
      const size_t length = std::min<size_t>(left, 3 + random() % 254);
      std::string error;
      ASSERT_TRUE(out.Copy(distance, length, &error)) << error;
      for (size_t i = 0; i < length; ++i) model += model[model.size() - distance];
    }
    EXPECT_TRUE(out.full());
    EXPECT_FALSE(out.Put('x'));
    out.Finish();
    ASSERT_EQ(got.size(), total) << window;
    EXPECT_TRUE(got == model.substr(window)) << window;
  }
}

TEST(DecodeOutputTest, RefusesCopiesOutsideTheWindowOrPastTheSize) {
  struct Case {
    size_t distance, length;
    const char* error;
  };
  const Case cases[] = {
      {0, 3, "a copy reaches back 0 bytes, beyond the 8192-byte window"},
      {8193, 3, "a copy reaches back 8193 bytes, beyond the 8192-byte window"},
      {16, 101, "decoded data runs past the original size"},
      {1, 101, "decoded data runs past the original size"},
  };
  for (const Case& c : cases) {
    DecodeOutput out(100, 8192, [](const uint8_t*, size_t) {});
    std::string error;
    EXPECT_FALSE(out.Copy(c.distance, c.length, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace codecs
