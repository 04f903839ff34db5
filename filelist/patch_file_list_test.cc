#include "filelist/patch_file_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "testkit/files.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

struct PatchFileListTest : ::testing::Test {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  void SetUp() override {
    ResetProgramState();
    screen::InitForTest();
    S.ArchiveDir = dos::CurrentDir();
    S.FileListPath = "Files.BBS";
  }
  void Add(const std::string& oldName, const std::string& newName) {
    TableEntry& entry = Table.Add();
    entry.OldName = oldName;
    entry.NewName = newName;
  }
  bool Exists(const std::string& hostPath) { return std::filesystem::exists(hostPath); }
  // The exit code of the stop, or -1 when the update returned.
  int StopCode() {
    try {
      PatchFileList();
    } catch (const dos::ProgramExit& stop) {
      return stop.code;
    }
    return -1;
  }
};

TEST_F(PatchFileListTest, AMissingListIsAProblemEntryAndNothingIsMade) {
  Add("DATA.ZIP", "DATA.LZH");
  PatchFileList();
  EXPECT_NE(dir.Read("MORVEL.log").find("Files.BBS not found"), std::string::npos);
  EXPECT_TRUE(S.SoundOn);
  EXPECT_FALSE(Exists(dir.path + "/ARCPATCH.mvx"));
  EXPECT_FALSE(Exists(dir.path + "/Files.BBS"));
  EXPECT_EQ(screen::TranscriptForTest().find("Reading and patching"), std::string::npos);
}

TEST_F(PatchFileListTest, WithNoEntryTheListIsCountedShownAndLeftAsItIs) {
  const std::string list = "data.zip one\nTWO\r\n\x1a tail";
  dir.Write("Files.BBS", list);
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"), list);
  EXPECT_EQ(screen::TranscriptForTest(), "Reading and patching Files.BBS\n");
  EXPECT_FALSE(Exists(dir.path + "/ARCPATCH.mvx"));
}

TEST_F(PatchFileListTest, LinesEndCrLfAndWhatFollowsACtrlZStaysAsRead) {
  dir.Write("Files.BBS", "DATA.ZIP first\n\r\n\nlast data.zip\x1a" "DATA.ZIP after the end\n");
  Add("DATA.ZIP", "DATA.LZH");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"),
            "DATA.LZH first\r\n\r\n\r\nlast DATA.LZH\r\n\x1a" "DATA.ZIP after the end\n");
  dir.Write("Files.BBS", "data.zip\r\n\x1a");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"), "DATA.LZH\r\n");
  dir.Write("Files.BBS", "no end data.zip");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"), "no end DATA.LZH\r\n");
  EXPECT_FALSE(Exists(dir.path + "/ARCPATCH.mvx"));
}

TEST_F(PatchFileListTest, LongLinesComeThroughWhole) {
  std::string before(300, '='), after(400, '+');
  dir.Write("Files.BBS", before + "DATA.ZIP" + after + "\r\nDATA.ZIP\r\n");
  Add("DATA.ZIP", "DATA.LZH");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"), before + "DATA.LZH" + after + "\r\nDATA.LZH\r\n");
}

TEST_F(PatchFileListTest, ProgressRisesOverAllPassesAndTheLastReportStays) {
  std::string list = "DATA.ZIP  the data\r\n";
  for (int i = 2; i <= 49; ++i) list += "FILE" + std::to_string(i) + ".ZIP\r\n";
  list += "tools.arc  the tools\r\n";
  dir.Write("Files.BBS", list);
  Add("DATA.ZIP", "DATA.LZH");
  Add("TOOLS.ARC", "TOOLS.LZH");
  PatchFileList();

  std::string expected = "Reading and patching Files.BBS\n";
  for (int percent = 1; percent <= 50; ++percent)
    expected += "Work progression " + std::string(percent < 10 ? 2 : 1, ' ') +
                std::to_string(percent) + "%   \n";
  expected += "DATA.ZIP remplaced by DATA.LZH   1 times\n";
  for (int percent = 51; percent <= 100; ++percent)
    expected += "Work progression " + std::string(percent < 100 ? 1 : 0, ' ') +
                std::to_string(percent) + "%   \n";
  expected += "TOOLS.ARC remplaced by TOOLS.LZH   1 times\n";
  EXPECT_EQ(screen::TranscriptForTest(), expected);

  std::string result = dir.Read("Files.BBS");
  EXPECT_EQ(result.substr(0, 20), "DATA.LZH  the data\r\n");
  EXPECT_EQ(result.substr(result.size() - 22), "TOOLS.LZH  the tools\r\n");
}

TEST_F(PatchFileListTest, ANameRenamedToItselfIsWrittenInUpperCase) {
  dir.Write("Files.BBS", "data.lzh  packed\r\n");
  Add("DATA.LZH", "DATA.LZH");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"), "DATA.LZH  packed\r\n");
}

TEST_F(PatchFileListTest, AListInAnotherDirectoryIsPatchedInPlace) {
  std::filesystem::create_directories(dir.path + "/BBS/AREA1");
  dir.Write("BBS/AREA1/FILES.BBS", "DATA.ZIP x\r\n");
  S.FileListPath = "BBS\\AREA1\\Files.BBS";
  Add("DATA.ZIP", "DATA.LZH");
  PatchFileList();
  EXPECT_EQ(dir.Read("BBS/AREA1/FILES.BBS"), "DATA.LZH x\r\n");
  EXPECT_FALSE(Exists(dir.path + "/ARCPATCH.mvx"));
  EXPECT_FALSE(Exists(dir.path + "/BBS/AREA1/ARCPATCH.mvx"));
}

TEST_F(PatchFileListTest, AListOnAnotherDriveIsPatchedInPlace) {
  std::filesystem::create_directories(dir.path + "/mount/AREA");
  dir.Write("mount/AREA/FILES.BBS", "DATA.ZIP x\r\n");
  setenv("MORVEL_DRIVE_D", (dir.path + "/mount").c_str(), 1);
  dos::LoadDrives();
  S.FileListPath = "D:\\AREA\\FILES.BBS";
  Add("DATA.ZIP", "DATA.LZH");
  PatchFileList();
  unsetenv("MORVEL_DRIVE_D");
  dos::LoadDrives();
  EXPECT_EQ(dir.Read("mount/AREA/FILES.BBS"), "DATA.LZH x\r\n");
  EXPECT_FALSE(Exists(dir.path + "/ARCPATCH.mvx"));
  EXPECT_FALSE(Exists(dir.path + "/mount/AREA/ARCPATCH.mvx"));
}

TEST_F(PatchFileListTest, AReadOnlyListStopsWithFiveAndStaysAsItWas) {
  dir.Write("Files.BBS", "DATA.ZIP x\n");
  testkit::MakeReadOnly((dir.path + "/Files.BBS"));
  Add("DATA.ZIP", "DATA.LZH");
  EXPECT_EQ(StopCode(), dos::kAccessDenied);
  EXPECT_EQ(dir.Read("Files.BBS"), "DATA.ZIP x\n");
  EXPECT_FALSE(Exists(dir.path + "/ARCPATCH.mvx"));
}

TEST_F(PatchFileListTest, AReadOnlyListWithNoEntryIsNoFault) {
  dir.Write("Files.BBS", "DATA.ZIP x\n");
  testkit::MakeReadOnly((dir.path + "/Files.BBS"));
  EXPECT_EQ(StopCode(), -1);
  EXPECT_EQ(dir.Read("Files.BBS"), "DATA.ZIP x\n");
}

TEST_F(PatchFileListTest, ATemporaryFileThatCannotBeMadeStopsTheProgramAndTheListStays) {
  dir.Write("Files.BBS", "DATA.ZIP x\n");
  dir.Write("ARCPATCH.mvx", "someone else's");
  testkit::MakeReadOnly((dir.path + "/ARCPATCH.mvx"));
  Add("DATA.ZIP", "DATA.LZH");
  EXPECT_EQ(StopCode(), dos::kAccessDenied);
  EXPECT_EQ(dir.Read("Files.BBS"), "DATA.ZIP x\n");
}

// Past 65,535 entries each old name still leads to its own entry.
TEST_F(PatchFileListTest, EveryEntryOfALargeTableRenamesItsOwnName) {
  auto name = [](int i, const char* ext) {
    std::string digits = std::to_string(i);
    return "N" + std::string(5 - digits.size(), '0') + digits + ext;
  };
  const int count = 70000;
  for (int i = 1; i <= count; ++i) Add(name(i, ".ZIP"), name(i, ".LZH"));
  dir.Write("Files.BBS", name(1, ".ZIP") + " first\r\n" + name(4464, ".ZIP") + " middle\r\n" +
                             name(count, ".ZIP") + " last\r\n");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"), name(1, ".LZH") + " first\r\n" + name(4464, ".LZH") +
                                       " middle\r\n" + name(count, ".LZH") + " last\r\n");
}

TEST_F(PatchFileListTest, ManyEntriesChainedAndOverlapping) {
  // Entries 1..300 rename N<i>.ZIP to N<i+1>.ZIP: a line naming N1.ZIP climbs the whole
  // chain, one naming N150.ZIP climbs from there. In line 3 the second name climbs to
  // N11.ZIP, then only the first N11.ZIP of the line goes on.
  dir.Write("Files.BBS", "N1.ZIP a\r\nN150.ZIP b\r\nn11.zip N1.ZIP c\r\nother\r\n");
  for (int i = 1; i <= 300; ++i)
    Add("N" + std::to_string(i) + ".ZIP", "N" + std::to_string(i + 1) + ".ZIP");
  PatchFileList();
  EXPECT_EQ(dir.Read("Files.BBS"),
            "N301.ZIP a\r\nN301.ZIP b\r\nN301.ZIP N11.ZIP c\r\nother\r\n");
}

}  // namespace
}  // namespace morvel
