#include "ground/state.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

// The table has no capacity: past the 1,250 entries it once held and past 65,535, each
// entry keeps its own index, and an entry added after one was dropped starts clear.
TEST(ConversionTable, GrowsWithTheAreaIndexedFromOne) {
  ResetProgramState();
  const int count = 70000;
  for (int i = 1; i <= count; ++i) {
    TableEntry& e = Table.Add();
    e.OldName = std::to_string(i);
    e.OldSize = i;
  }
  EXPECT_EQ(Table.EntryCount, count);
  for (int i : {1, 1250, 1251, 65535, 65536, count}) {
    EXPECT_EQ(Table.Entries[i].OldName, std::to_string(i));
    EXPECT_EQ(Table.Entries[i].OldSize, i);
  }
  Table.Entries[count].Placed = true;
  --Table.EntryCount;  // the archive in hand failed
  TableEntry& again = Table.Add();
  EXPECT_EQ(Table.EntryCount, count);
  EXPECT_EQ(again.OldName, "");
  EXPECT_FALSE(again.Placed);
  ResetProgramState();
  EXPECT_EQ(Table.EntryCount, 0);
  EXPECT_EQ(Table.Add().OldName, "");
}

}  // namespace
}  // namespace morvel
