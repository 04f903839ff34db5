#include "ground/text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

// Every way a Text takes a value cuts it at its length; nothing else can change it.
TEST(Text, EveryStoreCutsAtTheLength) {
  Text<4> made("ABCDEF");
  EXPECT_EQ(made.str(), "ABCD");
  Text<4> assigned;
  assigned = std::string("123456");
  EXPECT_EQ(assigned.str(), "1234");
  assigned = "xy";
  assigned += "zzzz";
  EXPECT_EQ(assigned.str(), "xyzz");
  EXPECT_EQ(assigned.size(), 4u);
  EXPECT_EQ(assigned + "!", "xyzz!");  // a sum is a plain string, of any length
}

template <typename T>
concept Mutable = requires(T t) { t.append("x"); } || requires(T t) { t.push_back('x'); } ||
                  requires(T t) { t.insert(0, "x"); } || requires(T t) { t.replace(0, 1, "x"); } ||
                  requires(T t) { t[0] = 'x'; } || requires(T t) { static_cast<std::string&>(t); };
static_assert(!Mutable<Text<4>>, "a Text offers no way around its length");

}  // namespace
}  // namespace morvel
