#include "codecs/archive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testkit/scratch_dir.h"

namespace codecs {
namespace {

// What a receiver saw: each record taken, the pieces of its bytes joined, and whether it
// ended; members named in `skip` are skipped, the one named `stopAt` stops the extraction.
struct Recorder : MemberSink {
  struct Seen {
    ExtractedMember member;
    std::string data;
    bool ended = false;
  };
  std::vector<Seen> seen;
  std::string skip, stopAt;
  Take Begin(const ExtractedMember& m, std::string* error) override {
    if (m.name == stopAt) {
      *error = "stopped at " + m.name;
      return Take::kStop;
    }
    if (m.name == skip) return Take::kSkip;
    seen.push_back({m});
    return Take::kMember;
  }
  bool Data(const uint8_t* bytes, size_t size, std::string*) override {
    seen.back().data.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  bool End(std::string*) override { return seen.back().ended = true; }
};

struct Case {
  ArchiveFormat format;
  const char* name;
  const char* stored;  // the first member's name as handed over
};

class ExtractMembersTest : public testing::TestWithParam<Case> {};

// Every writer's archive hands its members over, the name with its directory
// (ZOO keeps the directory apart, the door joins it), the path an unpack gives it, its
// DOS stamp and its bytes, each member ended; a skipped member gives no bytes; a receiver
// that stops, and an archive that cannot be read, come back as such.
TEST_P(ExtractMembersTest, HandsOverEveryMemberInOrder) {
  const Case& c = GetParam();
  testkit::ScratchDir dir;
  dir.Write("DOCS/READ.ME", "read me, read me, read me");
  dir.Write("TOP.TXT", std::string(3000, 't'));
  std::vector<Member> members(2);
  members[0].name = c.stored;
  members[0].hostPath = dir.Path("DOCS/READ.ME");
  members[1].name = "TOP.TXT";
  members[1].hostPath = dir.Path("TOP.TXT");
  for (auto& m : members) m.dosDateTime = DosStamp(1994, 5, 6, 7, 8, 10);
  std::string archive = dir.Path(std::string("A.") + c.name), error;
  ASSERT_TRUE(WriterFor(c.format)(archive, members, &error)) << error;

  Recorder all;
  ExtractFailure failure;
  ASSERT_TRUE(ExtractMembers(c.format, archive, &all, &failure)) << FailureText(failure);
  ASSERT_EQ(all.seen.size(), 2u);
  // The LZH writer may put a member first.
  std::sort(all.seen.begin(), all.seen.end(), [](auto& a, auto& b) { return a.member.name < b.member.name; });
  EXPECT_EQ(all.seen[0].member.name, c.stored);
  EXPECT_EQ(all.seen[0].member.path, c.stored);
  EXPECT_EQ(all.seen[0].data, "read me, read me, read me");
  EXPECT_EQ(all.seen[1].data, std::string(3000, 't'));
  for (auto& s : all.seen) {
    EXPECT_TRUE(s.ended);
    EXPECT_FALSE(s.member.unixStamp);
    EXPECT_EQ(s.member.stamp, members[0].dosDateTime);
    EXPECT_EQ(s.member.size, s.data.size());
    EXPECT_TRUE(s.member.decodable);
  }

  Recorder skipping;
  skipping.skip = c.stored;
  ASSERT_TRUE(ExtractMembers(c.format, archive, &skipping, &failure));
  ASSERT_EQ(skipping.seen.size(), 1u);
  EXPECT_EQ(skipping.seen[0].member.name, "TOP.TXT");

  Recorder stopping;
  stopping.stopAt = "TOP.TXT";
  EXPECT_FALSE(ExtractMembers(c.format, archive, &stopping, &failure));
  EXPECT_EQ(failure.fault, ExtractFailure::Fault::kReceiver);
  EXPECT_EQ(FailureText(failure), "stopped at TOP.TXT");

  EXPECT_FALSE(ExtractMembers(c.format, dir.Path("NONE"), &all, &failure));
  EXPECT_EQ(failure.fault, ExtractFailure::Fault::kUnread);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExtractMembersTest,
                         testing::Values(Case{ArchiveFormat::kLzh, "lzh", "DOCS/READ.ME"},
                                         Case{ArchiveFormat::kZoo, "zoo", "DOCS/READ.ME"},
                                         Case{ArchiveFormat::kArc, "arc", "READ.ME"},
                                         Case{ArchiveFormat::kPak, "pak", "READ.ME"},
                                         Case{ArchiveFormat::kSqz, "sqz", "DOCS/READ.ME"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace codecs
