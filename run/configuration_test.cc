#include "run/configuration.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "platform/test_dir.h"

namespace morvel {
namespace {

TEST(Configuration, KeysAndValues) {
  TestDir dir;
  dir.Write("HERE.TXT", "x");
  ResetProgramState();
  S.TargetKind = 'L';
  S.ScanParams = "/ALL";
  for (const char* line : {"t zip", "T 9", "T X", "m", "P", "S  SCANNER /X  ", "A HERE.TXT",
                           "A MISSING.TXT", "", "A", "; comment", " A HERE.TXT", "0 zero",
                           "G nothing", "H MISSING.TXT", "1Target:"})
    ApplyConfigurationLine(line);
  EXPECT_EQ(S.TargetKind, 'Z');
  EXPECT_TRUE(S.SoundOn);
  EXPECT_TRUE(S.PatchOn);
  EXPECT_EQ(S.FileListPath, "Files.BBS");
  EXPECT_EQ(S.ScanCommand, "SCANNER /X  ");
  EXPECT_EQ(S.ScanParams, "");
  ASSERT_EQ(Lists.AddList.Count(), 3);
  EXPECT_EQ(Lists.AddList[1], "HERE.TXT");
  EXPECT_EQ(Lists.AddList[2], "MISSING.TXT => [Not Found] ");
  EXPECT_EQ(Lists.AddList[3], " => [Not Found] ");
  EXPECT_EQ(S.HeaderFile, "MISSING.TXT => [Not Found] ");
  EXPECT_FALSE(S.HeaderFound);
  EXPECT_EQ(S.ConvertingLabel, "Target:");
}

TEST(Configuration, WidthsAndCapacity) {
  TestDir dir;
  ResetProgramState();
  std::string text;
  text += "D " + std::string(300, 'k') + "\r\n";
  for (int i = 0; i < 505; ++i) text += "X *." + std::to_string(i) + "\r\n";
  text += "V " + std::string(100, 'v') + "\r\n\x1a" "T A\r\n";
  dir.Write("MORVEL.MVX", text);
  S.HomeDir = "";
  ReadConfiguration();
  EXPECT_EQ(Lists.KillList[1], std::string(76, 'k'));
  EXPECT_EQ(Lists.SkipPatternList.Count(), 500);
  EXPECT_EQ(Lists.SkipPatternList[500], "*.499");
  EXPECT_EQ(S.NoVirusText, std::string(80, 'v'));
  EXPECT_NE(S.TargetKind, 'A');  // after the Ctrl-Z nothing is read
}

}  // namespace
}  // namespace morvel
