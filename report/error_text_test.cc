#include "report/error_text.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(ErrorText, ClassPrefixAndMessage) {
  struct Case {
    uint16_t number;
    const char* text;
  } cases[] = {
      {0, "UNKNOWN ERROR  : Unable to identify error "},
      {2, "DOS ERROR      : File not found"},
      {7, "DOS ERROR      : Unable to identify error "},
      {99, "DOS ERROR      : Unable to identify error "},
      {100, "I/O ERROR      : Disk read error, read past eof on Typed File"},
      {150, "CRITICAL ERROR : Disk is write-protected"},
      {163, "CRITICAL ERROR : Unable to identify error "},
      {207, "FATAL ERROR    : Bad floating point operation"},
      {249, "FATAL ERROR    : Unable to identify error "},
      {250, "UNKNOWN ERROR  : Unable to identify error "},
      {256, "UNKNOWN ERROR  : Unable to identify error "},
      {65535, "UNKNOWN ERROR  : Unable to identify error "},
  };
  for (auto& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
}

}  // namespace
}  // namespace morvel
