#include "report/screen_layout.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"

namespace morvel {
namespace {

std::string Trimmed(int row) {
  std::string text = screen::RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void Defaults() {
  ResetProgramState();
  screen::InitForTest();
  speaker::CaptureForTest();
  DefaultTexts();
  S.ScanCommand = "SCAN.EXE ";
  S.ScanParams = "/A /NOMEM /NOPAUSE /FR /BELL";
  S.TargetKind = 'L';
}

TEST(ScreenLayout, PanelWithoutConfiguration) {
  Defaults();
  DrawPanel();
  EXPECT_EQ(screen::RowText(1), " \xDA" + std::string(76, '\xC4') + "\xBF ");
  EXPECT_EQ(screen::RowText(2).substr(0, 17), " \xB3 Morvel V. 1.93");
  EXPECT_EQ(screen::RowText(2).substr(17), std::string(61, ' ') + "\xB3 ");
  EXPECT_EQ(screen::RowText(3).substr(0, 2), " \xB3");
  EXPECT_EQ(screen::RowText(3).substr(78), "\xB3 ");
  EXPECT_EQ(screen::RowText(4), " \xC0" + std::string(76, '\xC4') + "\xD9 ");
  EXPECT_EQ(Trimmed(5), "");
  EXPECT_EQ(Trimmed(6), " Converting into : LZH             Sound Option is : OFF");
  EXPECT_EQ(Trimmed(7), " Header file     :");
  EXPECT_EQ(Trimmed(8), " Virus Killer    : SCAN.EXE  /A /NOMEM /NOPAUSE /FR /BELL");
  EXPECT_EQ(S.PanelEndRow, 9);
  EXPECT_EQ(screen::AttributeAt(2, 2), 0x1F);   // white on blue
  EXPECT_EQ(screen::AttributeAt(2, 6), 0x0F);   // label in white
  EXPECT_EQ(screen::AttributeAt(20, 6), 0x0B);  // value in light cyan
}

TEST(ScreenLayout, ConfiguredRowsAndFlowingLists) {
  Defaults();
  S.ConfigPresent = true;
  S.NoVirusText = "No Virus Found";
  S.VirusFoundText = "";
  S.VirusActionText = "None !";
  for (int i = 0; i < 12; ++i) Lists.KillList.Add("FILE" + std::to_string(i) + ".TXT");
  Lists.SkipNameList.Add("ABC");
  DrawPanel();
  EXPECT_EQ(Trimmed(9), " No Virus msg    : No Virus Found");
  EXPECT_EQ(Trimmed(10), " Virus Action    : None !");
  // A row breaks once the cursor has passed column 68; continuation rows put their colon
  // under the label's.
  EXPECT_EQ(Trimmed(11), " Killing file    : FILE0.TXT FILE1.TXT FILE2.TXT FILE3.TXT FILE4.TXT");
  EXPECT_EQ(Trimmed(12), "                 : FILE5.TXT FILE6.TXT FILE7.TXT FILE8.TXT FILE9.TXT");
  EXPECT_EQ(Trimmed(13), "                 : FILE10.TXT FILE11.TXT");
  // A single short skip name leaves the cursor in column 24: the row is cleared again.
  EXPECT_EQ(Trimmed(14), "");
  EXPECT_EQ(S.PanelEndRow, 14);
  EXPECT_EQ(screen::AttributeAt(20, 11), 0x0C);  // kill list in light red
}

TEST(ScreenLayout, StatusLineIsCentred) {
  Defaults();
  struct Case {
    size_t length;
    int column;
  } cases[] = {{10, 35}, {11, 35}, {79, 1}, {80, 1}};
  for (auto& c : cases) {
    StatusLine(std::string(c.length, 'x'));
    std::string row = screen::RowText(5);
    EXPECT_EQ(static_cast<int>(row.find('x')) + 1, c.column) << c.length;
  }
  StatusLine("");
  EXPECT_EQ(screen::WhereX(), 40);
  EXPECT_EQ(Trimmed(5), "");
}

TEST(ScreenLayout, ProgressFieldAndFarewell) {
  Defaults();
  DrawPanel();
  ShowProgress("DATA.ZIP", 1, 1);
  EXPECT_EQ(screen::RowText(2).substr(48, 29), "Treating DATA.ZIP       1/  1");
  EXPECT_EQ(screen::AttributeAt(49, 2), 0x1F);
  SayFarewell();
  EXPECT_EQ(Trimmed(10), " Thank you for using Morvel V.1.93");
  EXPECT_EQ(screen::RowText(2).substr(48, 8), "        ");  // the title box is drawn again
  EXPECT_TRUE(speaker::EventsForTest().empty());
  std::string transcript = screen::TranscriptForTest();
  EXPECT_NE(transcript.find("Treating DATA.ZIP       1/  1\n"), std::string::npos);
  EXPECT_NE(transcript.find(" Thank you for using Morvel V.1.93  \n"), std::string::npos);
}

}  // namespace
}  // namespace morvel
