// The member listing of every kind over real archives made at test time: what each
// holds by its own headers, and every cut short archive refused.
#include <gtest/gtest.h>

#include "ground/kinds.h"
#include "identify/archive_listing.h"
#include "testkit/e2e.h"

namespace {

using morvel::ListedMember;

TEST(ListingTest, EveryKindListsWhatItHolds) {
  for (char kind : std::string("ZJLOAKQ")) {
    SCOPED_TRACE(std::string("kind ") + kind);
    e2e::Area area;
    e2e::Tree tree = e2e::SampleTree(morvel::FindKind(kind)->holdsDirectories, static_cast<unsigned>(kind));
    e2e::MakeArchive(kind, area.Path("T." + e2e::Extension(kind)), tree);
    std::string archive = area.Read("T." + e2e::Extension(kind));
    std::vector<ListedMember> listed, expected;
    std::string error;
    ASSERT_TRUE(morvel::ListArchive(kind, archive, &listed, &error)) << error;
    for (auto& [name, data] : tree)
      expected.push_back({name, static_cast<uint32_t>(data.size()), morvel::MemberCrc(kind, data)});
    EXPECT_TRUE(morvel::SameMembers(listed, expected, true));
    ASSERT_TRUE(morvel::ListArchiveFile(kind, e2e::DosPath(area.Path("T." + e2e::Extension(kind))),
                                        &listed, &error)) << error;
    EXPECT_TRUE(morvel::SameMembers(listed, expected, true));
    // Another member's bytes under a listed name: the CRCs tell them apart.
    expected[0].crc ^= 1;
    EXPECT_FALSE(morvel::SameMembers(listed, expected, true));
    EXPECT_TRUE(morvel::SameMembers(listed, expected, false));
    // A zoo archive's and a PAK archive's last byte closes records that come after the
    // last member; an LZH may end without its end mark; every other kind ends with it.
    std::vector<size_t> cuts = {archive.size() / 2};
    if (kind != 'O' && kind != 'K' && kind != 'L') cuts.push_back(archive.size() - 1);
    for (size_t cut : cuts) {
      EXPECT_FALSE(morvel::ListArchive(kind, archive.substr(0, cut), &listed, &error)) << cut;
      EXPECT_TRUE(listed.empty());
    }
  }
}

// Without its end mark an LZH lists every member (the unpack must then give them all);
// a byte that is not the end mark after the last member is refused.
TEST(ListingTest, LzhMayEndWithoutItsEndMarkButWithNothingElse) {
  std::string archive = e2e::StoredLzh({{"ONE.TXT", "first"}, {"TWO.TXT", "second"}});
  std::vector<ListedMember> listed;
  std::string error;
  ASSERT_TRUE(morvel::ListArchive('L', archive, &listed, &error)) << error;
  EXPECT_EQ(listed.size(), 2u);
  std::string unmarked = archive.substr(0, archive.size() - 1);
  ASSERT_TRUE(morvel::ListArchive('L', unmarked, &listed, &error)) << error;
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_FALSE(morvel::ListArchive('L', unmarked + "x", &listed, &error));
  EXPECT_EQ(error, "LZH archive without its end mark at offset " + std::to_string(unmarked.size()));
}

// Members are listed under the names the unpack gives them.
TEST(ListingTest, LzhNamesAreTheUnpackedOnes) {
  std::string archive = e2e::StoredLzh({{"/VOL/../A.TXT", "a"}, {std::string("B.TXT\0note", 10), "b"}});
  std::vector<ListedMember> listed;
  std::string error;
  ASSERT_TRUE(morvel::ListArchive('L', archive, &listed, &error)) << error;
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "A.TXT");
  EXPECT_EQ(listed[1].name, "B.TXT");
}

TEST(ListingTest, NamesCompareWithoutCaseOrSeparator) {
  std::vector<ListedMember> a = {{"DOCS\\READ.ME", 3, 7}, {"x.com", 1, 2}};
  std::vector<ListedMember> b = {{"X.COM", 1, 2}, {"docs/read.me", 3, 7}};
  EXPECT_TRUE(morvel::SameMembers(a, b, true));
  b.push_back({"MORE", 0, 0});
  EXPECT_FALSE(morvel::SameMembers(a, b, false));
  std::string error;
  EXPECT_FALSE(morvel::ListArchive('X', "", &a, &error));
}

}  // namespace
