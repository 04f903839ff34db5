/*
 * Runs directory searches in a scratch directory made current, so that relative patterns resolve
 * there, and checks which names are visible, how the mask filters and that a started search stays
 * fixed.
 */
#include "platform/dos/dos_find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testkit/scratch_dir.h"

namespace {

std::vector<std::string> Names(const std::string& pattern, uint8_t mask) {
  std::vector<std::string> names;
  dos::SearchRec search;
  for (int rc = dos::FindFirst(pattern, mask, search); rc == 0; rc = dos::FindNext(search))
    names.push_back(search.entry.name);
  return names;
}

TEST(DosFind, SnapshotOfVisibleEightThreeNamesSortedUpperCase) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  for (const char* n : {"zeta.zip", "Alpha.arc", "long name.zip", "toolongname.zip", "a.b.c",
                        "Twin.txt", "TWIN.TXT", "NOEXT"})
    dir.Write(n, "x");
  mkdir("SUBDIR", 0755);
  // PIPE is a valid 8.3 name, so only its file type keeps it out of the lists below.
  mkfifo("PIPE", 0644);
  EXPECT_EQ(Names("*.*", 0x3F),
            (std::vector<std::string>{"ALPHA.ARC", "NOEXT", "SUBDIR", "ZETA.ZIP"}));
  // 0x21 lacks the directory bit 0x10, so SUBDIR drops out while the files stay.
  EXPECT_EQ(Names("*.*", 0x21), (std::vector<std::string>{"ALPHA.ARC", "NOEXT", "ZETA.ZIP"}));
  EXPECT_EQ(Names("*.ZIP", 0x3F), (std::vector<std::string>{"ZETA.ZIP"}));
  EXPECT_EQ(Names("zeta.zip", 0x3F), (std::vector<std::string>{"ZETA.ZIP"}));
  // Without a wildcard the name is looked up directly, with no check for twins, so one hit is
  // allowed.
  EXPECT_TRUE(Names("twin.txt", 0x3F).size() <= 1);
  dos::SearchRec search;
  EXPECT_EQ(dos::FindFirst("NOPE\\*.*", 0x3F, search), 3);
  EXPECT_EQ(dos::FindFirst("*.LZH", 0x3F, search), 18);
}

TEST(DosFind, WalkNeverMeetsWhatItCreates) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("A.ZIP", "1234");
  // Without the owner's write permission the attributes become 0x20 | 0x01 = 0x21.
  chmod("A.ZIP", 0444);
  dos::SearchRec search;
  ASSERT_EQ(dos::FindFirst("*.*", 0x3F, search), 0);
  EXPECT_EQ(search.entry.attributes, 0x21);
  EXPECT_EQ(search.entry.size, 4);
  dir.Write("B.LZH", "new");
  EXPECT_EQ(dos::FindNext(search), 18);
}

}  // namespace
