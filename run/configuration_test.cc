#include "run/configuration.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

TEST(Configuration, KeysAndValues) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("HERE.TXT", "x");
  ResetProgramState();
  S.ScanParams = "/ALL";
  for (const char* line : {"t zip", "T 9", "T X", "m", "P", "S  SCANNER /X  ", "A HERE.TXT",
                           "A MISSING.TXT", "", "A", "; comment", " A HERE.TXT", "0 zero",
                           "G nothing", "H MISSING.TXT", "1Target:"})
    ApplyConfigurationLine(line);
  EXPECT_EQ(S.ConfiguredKind, 'Z');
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

// The label and status-text keys, and L, read from the file as the program reads it: each
// value lands in its own setting only.
// Key J and MORVEL_JOBS: a whole number from 1 to 32, blanks around it; anything else is none.
TEST(Configuration, ArchivesAtATime) {
  const struct {
    const char* text;
    int jobs;
  } cases[] = {{"4", 4}, {" 8 ", 8}, {"1", 1}, {"32", 32}, {"33", 0}, {"0", 0},
               {"", 0},  {"-2", 0},  {"4x", 0}, {"0x10", 0}, {"100", 0}, {"2 3", 0}};
  for (auto& c : cases) EXPECT_EQ(JobsValue(c.text), c.jobs) << "'" << c.text << "'";
  ResetProgramState();
  for (const char* line : {"J 6", "J many"}) ApplyConfigurationLine(line);
  EXPECT_EQ(S.Jobs, 6);
}

TEST(Configuration, LabelAndTextKeysFromTheFile) {
  struct Case {
    const char* line;
    const std::string& setting;
    const char* want;
  } cases[] = {
      {"3 Killer:", S.VirusKillerLabel, "Killer:"},
      {"4 Clean msg:", S.NoVirusLabel, "Clean msg:"},
      {"5 Found msg:", S.VirusFoundLabel, "Found msg:"},
      {"6 Action:", S.VirusActionLabel, "Action:"},
      {"7 List:", S.PatchingLabel, "List:"},
      {"8 Adds:", S.AddingLabel, "Adds:"},
      {"9 In work:", S.InTempLabel, "In work:"},
      {"c Skipped:", S.NotConvertingLabel, "Skipped:"},
      {"E Deletes:", S.KillingLabel, "Deletes:"},
      {"U Looking...", S.ScanningText, "Looking..."},
      {"w Opening...", S.UnpackingText, "Opening..."},
      {"Y Closing...", S.PackingText, "Closing..."},
  };
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string text = "L\r\n";
  for (const Case& c : cases) text += std::string(c.line) + "\r\n";
  dir.Write("MORVEL.MVX", text);
  ResetProgramState();
  DefaultTexts();
  S.HomeDir = "";
  ReadConfiguration();
  EXPECT_TRUE(S.ShortLog);
  for (const Case& c : cases) EXPECT_EQ(c.setting, c.want) << c.line;
}

// A line is read up to its 255th character: the P key, 255 wide itself, keeps the 254
// characters after the key of a 300-character line, and what follows on that line is
// no key of its own.
TEST(Configuration, ALineIsCutAt255Characters) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  ResetProgramState();
  std::string value = std::string(254, 'p') + "M" + std::string(45, 'q');
  dir.Write("MORVEL.MVX", "P" + value + "\r\n");
  S.HomeDir = "";
  ReadConfiguration();
  EXPECT_EQ(S.FileListPath, std::string(254, 'p'));
  EXPECT_FALSE(S.SoundOn);
}

TEST(Configuration, WidthsAndCapacity) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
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
  EXPECT_NE(S.ConfiguredKind, 'A');  // after the Ctrl-Z nothing is read
}

}  // namespace
}  // namespace morvel
