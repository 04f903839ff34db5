// The checksums against their published check values and a bit-by-bit reference, at every
// length around the eight bytes a step the tables take, and continued over pieces.
#include "codecs/crc.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/reference_crc.h"

namespace codecs {
namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

uint32_t BitwiseCrc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc, CheckValues) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc16(Bytes(check), check.size()), 0xBB3D);
  EXPECT_EQ(Crc32(Bytes(check), check.size()), 0xCBF43926u);
  EXPECT_EQ(Crc16(nullptr, 0), 0);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Crc, EveryLengthAndEverySplitMatchesTheBitwiseReference) {
  std::string data;
  // Past 64 bytes a few times over: the folded CRC-32 takes 64 bytes a step.
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 151 + 7);
  for (size_t n = 0; n <= data.size(); ++n) {
    const std::string part = data.substr(0, n);
    EXPECT_EQ(Crc16(Bytes(part), n), testkit::ReferenceCrc16(part)) << n;
    EXPECT_EQ(Crc32(Bytes(part), n), BitwiseCrc32(part)) << n;
    EXPECT_EQ(Crc16(Bytes(data) + n, data.size() - n, Crc16(Bytes(data), n)), testkit::ReferenceCrc16(data)) << n;
    EXPECT_EQ(Crc32(Bytes(data) + n, data.size() - n, Crc32(Bytes(data), n)), BitwiseCrc32(data)) << n;
  }
}

}  // namespace
}  // namespace codecs
