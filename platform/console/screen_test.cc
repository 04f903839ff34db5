#include "platform/console/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(Screen, WritingInColumnEightyWrapsAndTheBottomRowScrolls) {
  screen::InitForTest();
  screen::GotoXY(79, 1);
  screen::Write("ab");
  EXPECT_EQ(screen::WhereX(), 1);
  EXPECT_EQ(screen::WhereY(), 2);
  screen::GotoXY(1, 25);
  screen::Write("last");
  screen::Write("\r\n");
  EXPECT_EQ(screen::RowText(24).substr(0, 4), "last");
  EXPECT_EQ(screen::RowText(25), std::string(80, ' '));
}

TEST(Screen, ColoursAndClearToEndOfRow) {
  screen::InitForTest();
  screen::TextColor(15);
  screen::TextBackground(1);
  screen::GotoXY(10, 3);
  screen::ClrEol();
  EXPECT_EQ(screen::AttributeAt(10, 3), 0x1F);
  EXPECT_EQ(screen::AttributeAt(9, 3), 0x07);
  screen::TextColor(140);
  screen::Write("x");
  EXPECT_EQ(screen::AttributeAt(10, 3), 0x9C);  // blinking light red keeps the blue background
}

TEST(Screen, TranscriptHoldsOrdinaryOutputAndGivenLines) {
  screen::InitForTest();
  screen::SetQuiet(true);
  screen::Write("panel drawing\r\n");
  screen::SetQuiet(false);
  screen::TranscriptLine("Unpacking... (120)");
  screen::Write("\a Erreur d'acc\x8As au fichier X.ZIP\r\n");
  EXPECT_EQ(screen::TranscriptForTest(),
            "Unpacking... (120)\n Erreur d'accès au fichier X.ZIP\n");
}

}  // namespace
