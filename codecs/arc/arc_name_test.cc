#include "codecs/arc/arc_name.h"

#include <gtest/gtest.h>

namespace codecs {
namespace {

TEST(ArcNameTest, StoresDosNamesInUpperCase) {
  const struct { const char* name; const char* stored; } kCases[] = {
      {"read.me", "READ.ME"}, {"FILE_ID.DIZ", "FILE_ID.DIZ"}, {"a", "A"},
      {"12345678.123", "12345678.123"}, {"x-y~1.$$$", "X-Y~1.$$$"}, {"\x82t\x82.txt", "\x82T\x82.TXT"},
  };
  for (const auto& c : kCases) {
    std::string stored, error;
    ASSERT_TRUE(ArcStoredName(c.name, &stored, &error)) << c.name << ": " << error;
    EXPECT_EQ(stored, c.stored);
  }
}

TEST(ArcNameTest, RefusesWhatArcCannotHoldNamingTheMember) {
  const struct { const char* name; const char* why; } kCases[] = {
      {"docs/read.me", "directory part"}, {"docs\\read.me", "directory part"},
      {"c:read.me", "directory part"},     {"", "1 to 8 characters"},
      {"toolongname.txt", "1 to 8"},       {"read.text", "at most 3"},
      {"a.b.c", "more than one dot"},      {"readme.", "empty extension"},
      {".profile", "1 to 8"},              {"my file.txt", "' ' is not allowed"},
      {"a*.txt", "'*' is not allowed"},    {"con.txt", "is a device"},
      {"LPT1", "is a device"},             {"a+b", "'+' is not allowed"},
  };
  for (const auto& c : kCases) {
    std::string stored, error;
    EXPECT_FALSE(ArcStoredName(c.name, &stored, &error)) << c.name;
    EXPECT_NE(error.find(std::string("\"") + c.name + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace codecs
