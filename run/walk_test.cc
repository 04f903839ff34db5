#include "run/walk.h"

#include <gtest/gtest.h>

#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

struct WalkTest : testing::Test {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  void SetUp() override {
    ResetProgramState();
    screen::InitForTest();
    speaker::CaptureForTest();
    S.MainDir = dos::CurrentDir() + "\\";
    S.ArchiveDir = S.MainDir;
    S.TempDir = S.MainDir + "TEMPMVX";
    S.TargetKind = 'L';
  }
  void TearDown() override { dos::SetDiskFreeForTest(-1); }
};

TEST(PartRule, PatternsAgreeOverTheCommonLength) {
  struct Case {
    const char* pattern;
    const char* part;
    bool match;
  } cases[] = {
      {"FOO", "FO", true},  {"FOO", "FOOBAR", true}, {"FOO", "FOX", false}, {"", "ANY", true},
      {"ANY", "", true},    {"F*", "FROG", true},    {"*", "X", true},      {"A?C", "ABC", false},
      {".ZIP", ".ZIP", true}, {".Z*", ".ZOO", true}, {".ZIP", ".ARJ", false},
  };
  for (auto& c : cases) EXPECT_EQ(PartsMatch(c.pattern, c.part), c.match) << c.pattern << " " << c.part;
}

TEST_F(WalkTest, CountSkipsDirectoriesOnly) {
  dir.Write("A.ZIP", "x");
  dir.Write("B.TXT", "y");
  ASSERT_EQ(dos::MakeDir("SUB"), 0);
  CountFiles();
  EXPECT_EQ(S.TotalFiles, 2);
}

TEST_F(WalkTest, AdmissionBySkipListsAndFreeSpace) {
  S.ConfigPresent = true;
  Lists.SkipNameList.Add("keep.zip");
  Lists.SkipPatternList.Add("C:\\ANY\\*.EXE");
  Lists.SkipPatternList.Add("FOO.ZIP");
  dos::SetDiskFreeForTest(1000000);
  struct Case {
    const char* name;
    int32_t size;
    bool admitted;
  } cases[] = {
      {"KEEP.ZIP", 10, false}, {"TOOL.EXE", 10, false}, {"FOX.ZIP", 10, true},
      {"FOO.ZIP", 10, false},  {"FO.ZIP", 10, false},   {"BIG.ZIP", 400000, true},
      {"HUGE.ZIP", 400001, false},
  };
  for (auto& c : cases) {
    dos::DirEntry entry;
    entry.name = c.name;
    entry.size = c.size;
    AdmitFile(entry);
    EXPECT_EQ(S.TreatAllowed, c.admitted) << c.name;
  }
  EXPECT_NE(screen::TranscriptForTest().find("Not enough free space on disk to treat HUGE.ZIP\n"),
            std::string::npos);
  EXPECT_EQ(Lists.SkipNameList[1], "KEEP.ZIP");
}

TEST_F(WalkTest, WithoutConfigurationEverythingIsAdmitted) {
  dos::SetDiskFreeForTest(10);
  dos::DirEntry entry;
  entry.name = "BIG.ZIP";
  entry.size = 1000000;
  AdmitFile(entry);
  EXPECT_TRUE(S.TreatAllowed);
}

TEST_F(WalkTest, IdentificationOrderAndTheArjExtension) {
  std::string pad(40, 'x');
  dir.Write("OLD.ARJ", pad);
  dir.Write("SMALL.ZIP", "PK\x03\x04" + std::string(31, 'x'));  // 35 bytes: not tested
  dir.Write("BOTH", std::string(34, '\0').replace(2, 5, "-lh1-") + "BOTH\0" + pad);
  dir.Write("DATA.LZH", "xx-lh5-" + pad);
  EXPECT_EQ(IdentifyForWalk("OLD.ARJ", 40), 'J');
  EXPECT_EQ(IdentifyForWalk("SMALL.ZIP", 35), 'X');
  EXPECT_EQ(IdentifyForWalk("BOTH", 80), 'L');  // the ARJ name test agrees too; LZH comes last
  EXPECT_EQ(S.LzhMethod, 1);
  EXPECT_EQ(IdentifyForWalk("DATA.LZH", 47), 'L');
  EXPECT_EQ(S.LzhMethod, 5);
}

// After 1,300 archives the next one is still taken into the table and unpacked: with no
// interpreter to unpack it the run stops there, at the archive in hand.
TEST_F(WalkTest, TheTableTakesEveryArchiveOfTheArea) {
  dir.Write("NEXT.ZIP", "PK\x03\x04" + std::string(60, 'x'));
  for (int i = 1; i <= 1300; ++i) Table.Add().Placed = true;
  CountFiles();
  int code = 0;
  try {
    WalkDirectory();
  } catch (const dos::ProgramExit& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Table.EntryCount, 1301);
  EXPECT_EQ(Table.Entries[1301].OldName, "NEXT.ZIP");
  EXPECT_EQ(Table.Entries[1301].NewName, "NEXT.LZH");
  std::string log = dir.Read("MORVEL.log");
  EXPECT_NE(log.find("1300 files processed.\r\n"), std::string::npos) << log.substr(log.size() - 200);
  EXPECT_NE(log.find("traitement de NEXT.ZIP\r\n"), std::string::npos);
}

}  // namespace
}  // namespace morvel
