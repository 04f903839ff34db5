#include "report/run_log.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/dos/dos_path.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

struct RunLogTest : testing::Test {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dos::DateTime start{1993, 3, 7, 9, 5, 3, 0};
  void SetUp() override {
    ResetProgramState();
    screen::InitForTest();
    speaker::CaptureForTest();
    S.ArchiveDir = dos::CurrentDir() + "\\";
    S.StartDate = S.StartTime = start;
    dos::SetClockForTest(&start);
  }
  void TearDown() override { dos::SetClockForTest(nullptr); }
  void Add(const char* name, int32_t oldSize, int32_t newSize, bool placed = true) {
    TableEntry& e = Table.Add();
    e.Status = 'X';
    e.OldName = name;
    e.OldSize = oldSize;
    e.NewSize = newSize;
    e.Placed = placed;
  }
  void EndAt(int h, int m, int s) {
    dos::DateTime end = start;
    end.hour = h;
    end.minute = m;
    end.second = s;
    dos::SetClockForTest(&end);
  }
};

TEST_F(RunLogTest, FirstRunWithGainsLossesAndBalance) {
  Add("DATA.ZIP", 120000, 90000);
  Add("TOOLS.ARC", 1000, 1500);
  Add("SAME.ARJ", 77, 77);
  EndAt(9, 5, 3);
  RunReport();
  EXPECT_EQ(dir.Read("MORVEL.log"),
            "Morvel  V 1.93\r\n"
            "The following files were processed on the 7/3/1993 at  9: 5: 3\r\n"
            "DATA.ZIP       gained  30000 bytes\r\n"
            "TOOLS.ARC      lost      500 bytes\r\n"
            "SAME.ARJ       no change \r\n"
            "===============> And the winner is  ***  29500 bytes ***\r\n"
            "finished at  9: 5: 3  3 files processed.\r\n");
}

TEST_F(RunLogTest, ProbableErrorSuppressesTheBalanceAndDurationParts) {
  Add("BIG.ZIP", 1000001, 0);
  Add("OK.ZIP", 1000000, 0);
  EndAt(10, 6, 4);
  RunReport();
  EXPECT_EQ(dir.Read("MORVEL.log"),
            "Morvel  V 1.93\r\n"
            "The following files were processed on the 7/3/1993 at  9: 5: 3\r\n"
            "BIG.ZIP       PROBABLE ERROR - Check\r\n"
            "OK.ZIP         gained 1000000 bytes\r\n"
            "finished at 10: 6: 4 ( 1 h  1 min.  1 sec. hard work).   2 files processed.\r\n");
  EXPECT_EQ(Table.GainedTotal, 2000001);
}

// A loss up to a million bytes is a loss, and a net loss gets its balance line; one byte
// more is a probable error, which leaves the balance out.
TEST_F(RunLogTest, LossesUpToTheProbableErrorLimitAndTheNetLossLine) {
  struct Case {
    int32_t newSize;
    const char* entry;
    const char* balance;
  } cases[] = {
      {1000000, "GREW.ZIP       lost   1000000 bytes\r\n",
       "===============> Yep, just lost another 999995 bytes on that hard disk !\r\n"},
      {1000001, "GREW.ZIP      PROBABLE ERROR - Check\r\n", ""},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    S.ArchiveDir = dos::CurrentDir() + "\\";
    S.StartDate = S.StartTime = start;
    Add("GREW.ZIP", 0, c.newSize);
    Add("SHRANK.ZIP", 10, 5);
    dir.Write("MORVEL.log", "");
    EndAt(9, 5, 3);
    RunReport();
    EXPECT_EQ(dir.Read("MORVEL.log"),
              std::string("The following files were processed on the 7/3/1993 at  9: 5: 3\r\n") +
                  c.entry + "SHRANK.ZIP     gained      5 bytes\r\n" + c.balance +
                  "finished at  9: 5: 3  2 files processed.\r\n")
        << c.newSize;
    EXPECT_EQ(Table.LostTotal, c.newSize);
  }
}

TEST_F(RunLogTest, IdleRunsAndShortLog) {
  EndAt(10, 5, 3);
  RunReport();
  S.ShortLog = true;
  RunReport();
  Add("A.ZIP", 10, 20);
  Add("B.ZIP", 20, 10);
  RunReport();
  EXPECT_EQ(dir.Read("MORVEL.log"),
            "Morvel  V 1.93\r\n"
            "Used (but no file processed) on the 7/3/1993\r\n"
            "finished at 10: 5: 3 ( 1 h hard work). \r\n"
            "The following files were processed on the 7/3/1993 at  9: 5: 3\r\n"
            "A.ZIP          lost       10 bytes\r\n"
            "B.ZIP          gained     10 bytes\r\n"
            "  2 files processed.\r\n");
}

// A fatal stop (a virus, an interpreter that cannot start) reports with the archive in
// hand still in the table: it has no new archive, so it is no gain and no file processed.
TEST_F(RunLogTest, TheArchiveInHandWithoutANewArchiveIsLeftOut) {
  struct Case {
    bool firstPlaced;
    const char* log;
  } cases[] = {
      {true,
       "The following files were processed on the 7/3/1993 at  9: 5: 3\r\n"
       "DONE.ZIP       lost        5 bytes\r\n"
       "===============> Yep, just lost another      5 bytes on that hard disk !\r\n"
       "finished at  9: 5: 3  1 files processed.\r\n"},
      {false,
       "Used (but no file processed) on the 7/3/1993\r\n"
       "finished at  9: 5: 3\r\n"},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    S.ArchiveDir = dos::CurrentDir() + "\\";
    S.StartDate = S.StartTime = start;
    Add("DONE.ZIP", 10, 15, c.firstPlaced);
    Add("INHAND.ZIP", 2447, 0, false);
    dir.Write("MORVEL.log", "");
    EndAt(9, 5, 3);
    RunReport();
    EXPECT_EQ(dir.Read("MORVEL.log"), c.log) << c.firstPlaced;
    EXPECT_EQ(Table.GainedTotal, 0);
  }
}

TEST_F(RunLogTest, ProblemEntriesCarryTheStartDateAndSoundTheSweep) {
  S.ArchiveDir = dos::CurrentDir();  // no trailing backslash
  dos::DateTime later{1993, 3, 8, 0, 10, 0, 0};
  dos::SetClockForTest(&later);
  ProblemLog("Could not scan DATA.ZIP");
  EXPECT_EQ(dir.Read("MORVEL.log"),
            "Morvel  V 1.93\r\n"
            "**** PROBLEM **** the 7/3/1993 at  0:10: 0\r\n"
            "Could not scan DATA.ZIP\r\n");
  EXPECT_EQ(S.ArchiveDir, dos::CurrentDir() + "\\");
  EXPECT_TRUE(S.SoundOn);
  auto events = speaker::EventsForTest();
  ASSERT_EQ(events.size(), 803u);  // 150 + 251 tones, each with its wait, then off
  EXPECT_EQ(events[0], "tone 1");
  EXPECT_EQ(events[1], "wait 4");
  EXPECT_EQ(events[300], "tone 150");  // 150 Hz starts the second run
  EXPECT_EQ(events[301], "wait 1");
  EXPECT_EQ(events[302], "tone 151");
  EXPECT_EQ(events.back(), "off");
}

TEST_F(RunLogTest, ARunPastMidnightCountsTheTimeAcrossIt) {
  S.StartTime = dos::DateTime{1993, 3, 7, 23, 59, 50, 0};
  EndAt(0, 0, 10);
  RunReport();
  EXPECT_NE(dir.Read("MORVEL.log").find("finished at  0: 0:10 (20 sec. hard work). \r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace morvel
