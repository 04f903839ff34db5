/*
 * Writes a file into a scratch directory and reads it through TextReader until NextLine answers
 * false, to check both the lines found and the bytes left beyond a Ctrl-Z.
 */
#include "platform/dos/dos_text.h"

#include <gtest/gtest.h>

#include "testkit/scratch_dir.h"

namespace {

std::vector<std::string> Lines(const std::string& data) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("T.TXT", data);
  dos::TextReader reader;
  EXPECT_EQ(dos::OpenText(reader, "T.TXT"), 0);
  std::vector<std::string> lines;
  std::string line;
  int error = 0;
  while (dos::NextLine(reader, &line, &error)) lines.push_back(line);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(dos::CloseText(reader), 0);
  return lines;
}

TEST(DosText, LineEndsOfDosAndLinuxAndTheEndOfText) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\r\n\r\nb\r\n\x1a"), (V{"a", "", "b"}));
  // The Ctrl-Z cuts the second line short, yet "b" still counts; "c" and "d" lie beyond the text.
  EXPECT_EQ(Lines("a\r\nb\x1a" "c\r\nd"), (V{"a", "b"}));
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines("\x1a" "a\r\n"), V{});
  // 70000 bytes exceed one block of 65536, so the first line must be joined from several reads.
  EXPECT_EQ(Lines(std::string(70000, 'x') + "\r\ny"), (V{std::string(70000, 'x'), "y"}));
}

TEST(DosText, WhatLiesAfterACtrlZThatIsNotTheLastByte) {
  // In the third case the 70000 'y' after the Ctrl-Z cannot fit in the block that holds it, so
  // RestAfterText has to read on.
  struct Case {
    std::string data, rest;
  } cases[] = {
      {"a\r\nb\x1a" "c\r\nd", "\x1a" "c\r\nd"},
      {"a\r\n\x1a\x1a", "\x1a\x1a"},
      {"a\r\n" + std::string(70000, 'x') + "\x1a" + std::string(70000, 'y'),
       "\x1a" + std::string(70000, 'y')},
      {"a\r\n\x1a", ""},
      {"a\r\nb", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir dir{testkit::Cwd::kEnter};
    dir.Write("T.TXT", c.data);
    dos::TextReader reader;
    ASSERT_EQ(dos::OpenText(reader, "T.TXT"), 0);
    // Starts as "unset" so that the cases expecting "" show that the call clears it.
    std::string line, rest = "unset";
    int error = 0;
    while (dos::NextLine(reader, &line, &error)) {
    }
    EXPECT_EQ(dos::RestAfterText(reader, &rest), 0);
    EXPECT_EQ(rest, c.rest) << c.data.substr(0, 20);
    EXPECT_EQ(dos::CloseText(reader), 0);
  }
}

}  // namespace
