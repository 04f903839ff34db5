#include "scanning/new_name.h"

#include <gtest/gtest.h>

#include "codecs/lzh/lzh_writer.h"
#include "drivers/work_dir.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "testkit/scratch_dir.h"

namespace morvel {
namespace {

// The read-back after the pack, with the new archive written by our LZH writer from the
// files named, over a work directory that holds README.TXT and TOOL.COM.
struct NewArchiveTest : testing::Test {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  void SetUp() override {
    ResetProgramState();
    screen::InitForTest();
    speaker::CaptureForTest();
    S.ArchiveDir = dos::CurrentDir() + "\\";
    S.TempDir = dos::CurrentDir() + "\\TEMPMVX";
    S.TargetKind = S.CurrentKind = 'L';
    Fill();
  }
  // The work directory as the unpack left it, and the entry of an archive repacked under
  // its own name.
  void Fill() {
    S.CurrentArchive = "OLD.LZH";
    ASSERT_EQ(dos::MakeDir(S.TempDir), 0);
    ASSERT_TRUE(HoldWorkDir());
    dir.Write("TEMPMVX/README.TXT", "read me first");
    dir.Write("TEMPMVX/TOOL.COM", std::string(300, '\x90'));
    TableEntry& entry = Table.Add();
    entry.OldName = entry.NewName = "OLD.LZH";
  }
  // The new archive from host files of the test directory, stored under the given names.
  void Pack(const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<codecs::Member> list;
    for (auto& [name, file] : members) list.push_back({name, dir.path + "/" + file});
    std::string error;
    ASSERT_TRUE(codecs::WriteLzhArchive(dir.path + "/TEMPMVX/OLD.LZH", list, &error)) << error;
  }
};

TEST_F(NewArchiveTest, HoldsExactlyTheFilesPacked) {
  PackCheck check = FilesToPack();
  ASSERT_TRUE(check.ownName && check.listed);
  Pack({{"README.TXT", "TEMPMVX/README.TXT"}, {"TOOL.COM", "TEMPMVX/TOOL.COM"}});
  EXPECT_TRUE(NewArchiveHoldsAll(check));
  EXPECT_EQ(Table.EntryCount, 1);
}

TEST_F(NewArchiveTest, AnythingElseKeepsTheArchiveAsFound) {
  dir.Write("OTHER.COM", std::string(300, '\x91'));  // the size of TOOL.COM, other bytes
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> members;
  } cases[] = {
      {"a member missing", {{"README.TXT", "TEMPMVX/README.TXT"}}},
      {"other bytes of the same size", {{"README.TXT", "TEMPMVX/README.TXT"}, {"TOOL.COM", "OTHER.COM"}}},
      {"a member more", {{"README.TXT", "TEMPMVX/README.TXT"}, {"TOOL.COM", "TEMPMVX/TOOL.COM"},
                         {"MORE.COM", "OTHER.COM"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackCheck check = FilesToPack();
    Pack(c.members);
    EXPECT_FALSE(NewArchiveHoldsAll(check));
    EXPECT_EQ(Table.EntryCount, 0);
    EXPECT_TRUE(dos::DirectoryIsEmpty(S.TempDir)) << "the new archive is not kept";
    EXPECT_NE(dir.Read("MORVEL.log").find("OLD.LZH not replaced: the new archive does not hold the files "
                                          "packed, kept as found\r\n"),
              std::string::npos);
    ASSERT_EQ(dos::RemoveDir(S.TempDir), 0);
    Fill();
  }
}

// Under another name there is nothing to replace, so nothing to check.
TEST_F(NewArchiveTest, AnotherNameIsNotChecked) {
  Table.Entries[1].OldName = "OLD.ZIP";
  PackCheck check = FilesToPack();
  EXPECT_FALSE(check.ownName);
  EXPECT_TRUE(NewArchiveHoldsAll(check));
}

}  // namespace
}  // namespace morvel
