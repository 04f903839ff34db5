#include "platform/console/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, FromUtf8TakesWhatTheCodePageHoldsAndNothingElse) {
  struct Case {
    std::string utf8;
    bool ok;
    std::string dos;
  } cases[] = {{"README.TXT", true, "README.TXT"},
               {"caf\u00e9.txt", true, "caf\x82.txt"},
               {"box\u2554\u2550\u2557", true, "box\xC9\xCD\xBB"},
               {"\u00a0", true, "\xFF"},
               {"euro\u20ac", false, ""},
               {"caf\x82.txt", false, ""},   // the code page's own bytes, no UTF-8
               {"cut\xC3", false, ""},
               {"\xF0\x9F\x98\x80", false, ""}};
  for (const Case& c : cases) {
    std::string dos;
    EXPECT_EQ(cp437::FromUtf8(c.utf8, &dos), c.ok) << c.utf8;
    if (c.ok) {
      EXPECT_EQ(dos, c.dos) << c.utf8;
    }
  }
}

TEST(Cp437, EveryHighByteComesBackFromItsUtf8) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string byte(1, static_cast<char>(b)), back;
    ASSERT_TRUE(cp437::FromUtf8(cp437::ToUtf8(byte), &back)) << b;
    EXPECT_EQ(back, byte) << b;
  }
}

}  // namespace
