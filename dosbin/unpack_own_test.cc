#include "dosbin/unpack_own.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/lzh/lzh_writer.h"
#include "codecs/member.h"
#include "codecs/zoo/zoo_writer.h"
#include "platform/host/host_file.h"
#include "platform/host/write_limit.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace dosbin {
namespace {

// A crushed stream of literals only: for each byte a 0 bit, then its eight bits, all
// least significant first.
std::string CrushedLiterals(const std::string& text) {
  std::string out;
  size_t bit = 0;
  for (unsigned char c : text) {
    uint32_t code = static_cast<uint32_t>(c) << 1;
    for (int i = 0; i < 9; ++i, ++bit) {
      if (bit % 8 == 0) out += '\0';
      if (code >> i & 1) out.back() = static_cast<char>(out.back() | 1 << (bit % 8));
    }
  }
  return out;
}

// One ARC member record: 1A, method, the name in 13 bytes, sizes, date, time, CRC-16.
std::string ArcRecord(int method, const std::string& name, const std::string& packed, const std::string& original) {
  std::string r = {'\x1a', static_cast<char>(method)};
  r += name + std::string(13 - name.size(), '\0');
  codecs::PutLe32(r, static_cast<uint32_t>(packed.size()));
  codecs::PutLe16(r, 0x1C21);  // 1 January 1994
  codecs::PutLe16(r, 0x6000);
  codecs::PutLe16(r, codecs::Crc16(reinterpret_cast<const uint8_t*>(original.data()), original.size()));
  codecs::PutLe32(r, static_cast<uint32_t>(original.size()));
  return r + packed;
}

std::string PakRecord(int type, int member, const std::string& data) {
  std::string r = {'\xfe', static_cast<char>(type)};
  codecs::PutLe16(r, static_cast<uint32_t>(member));
  codecs::PutLe32(r, static_cast<uint32_t>(data.size()));
  return r + data;
}

// A PAK with a crushed member and a stored one is ours: each member below the directory
// its path record names (one that climbs kept below), the banner (a remark) left out; an archive of ARC's own methods
// alone, or with a record of a kind not known, is left to the other engines untouched.
TEST(UnpackOwn, PakWithCrushedMembersAndPathRecords) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string pak = ArcRecord(10, "HI.TXT", CrushedLiterals("hi!"), "hi!") +
                    ArcRecord(2, "PLAIN.TXT", "plain", "plain") + std::string("\x1a\0", 2) +
                    PakRecord(1, 0, "the banner") + PakRecord(2, 1, std::string("DOCS\\SUB\\\0", 10)) +
                    PakRecord(2, 2, "") + std::string("\xfe\0", 2);
  dir.Write("A.PAK", pak);
  fs::create_directory(dir.path + "/out");
  UnpackJob job{dir.path + "/A.PAK", dir.path + "/out", {}};
  std::string error;
  ASSERT_TRUE(ArcDecodedInto(job, dir.path + "/out", &error)) << error;
  EXPECT_EQ(dir.Read("out/DOCS/SUB/HI.TXT"), "hi!");
  EXPECT_EQ(dir.Read("out/PLAIN.TXT"), "plain");

  for (const std::string& other : {ArcRecord(2, "PLAIN.TXT", "plain", "plain") + std::string("\x1a\0", 2),
                                   pak.substr(0, pak.size() - 2) + PakRecord(7, 1, "?") + std::string("\xfe\0", 2)}) {
    dir.Write("B.PAK", other);
    fs::remove_all(dir.path + "/out2");
    fs::create_directory(dir.path + "/out2");
    UnpackJob b{dir.path + "/B.PAK", dir.path + "/out2", {}};
    error.clear();
    EXPECT_FALSE(ArcDecodedInto(b, dir.path + "/out2", &error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(fs::is_empty(dir.path + "/out2"));
  }

  // A path record that climbs stays below the destination.
  dir.Write("D.PAK", ArcRecord(10, "HI.TXT", CrushedLiterals("hi!"), "hi!") + std::string("\x1a\0", 2) +
                         PakRecord(2, 1, "..\\..\\UP\\") + std::string("\xfe\0", 2));
  fs::create_directory(dir.path + "/out3");
  UnpackJob d{dir.path + "/D.PAK", dir.path + "/out3", {}};
  ASSERT_TRUE(ArcDecodedInto(d, dir.path + "/out3", &error)) << error;
  EXPECT_EQ(dir.Read("out3/UP/HI.TXT"), "hi!");
  EXPECT_FALSE(dir.Exists("UP"));

  dir.Write("C.PAK", ArcRecord(10, "HI.TXT", CrushedLiterals("hi?"), "hi!") + std::string("\x1a\0", 2));
  UnpackJob c{dir.path + "/C.PAK", dir.path + "/out2", {}};
  EXPECT_FALSE(ArcDecodedInto(c, dir.path + "/out2", &error));
  EXPECT_EQ(error, "member \"HI.TXT\": CRC-16 mismatch, the data is damaged");
}

// ZOO by our reader: members in their directories; a damaged archive fails naming why.
TEST(UnpackOwn, ZooMembersComeOutInTheirDirectories) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  fs::create_directory(dir.path + "/DOCS");
  dir.Write("DOCS/READ.ME", "read me");
  dir.Write("TOP.TXT", std::string(3000, 't'));
  std::vector<codecs::Member> members(2);
  members[0].name = "DOCS/READ.ME";
  members[0].hostPath = dir.path + "/DOCS/READ.ME";
  members[1].name = "TOP.TXT";
  members[1].hostPath = dir.path + "/TOP.TXT";
  std::string error;
  ASSERT_TRUE(codecs::WriteZooArchive(dir.path + "/A.ZOO", members, "", &error)) << error;
  fs::create_directory(dir.path + "/out");
  UnpackJob job{dir.path + "/A.ZOO", dir.path + "/out", {}};
  ASSERT_TRUE(ZooInto(job, dir.path + "/out", &error)) << error;
  EXPECT_EQ(dir.Read("out/DOCS/READ.ME"), "read me");
  EXPECT_EQ(dir.Read("out/TOP.TXT"), std::string(3000, 't'));

  dir.Write("B.ZOO", dir.Read("A.ZOO").substr(0, 60));
  UnpackJob bad{dir.path + "/B.ZOO", dir.path + "/out", {}};
  EXPECT_FALSE(ZooInto(bad, dir.path + "/out", &error));
  EXPECT_FALSE(error.empty());
}

// A member goes to its file as it is decoded: the unpack's limit is asked for each piece,
// never for the whole member at once, and a limit reached within a member leaves nothing.
TEST(UnpackOwn, AMemberIsWrittenAsItIsDecoded) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  const size_t size = 4u << 20;
  dir.Write("BIG.DAT", std::string(size, 'z'));
  std::vector<codecs::Member> members(1);
  members[0].name = "BIG.DAT";
  members[0].hostPath = dir.path + "/BIG.DAT";
  std::string error;
  ASSERT_TRUE(codecs::WriteZooArchive(dir.path + "/A.ZOO", members, "", &error)) << error;
  UnpackJob job{dir.path + "/A.ZOO", dir.path + "/out", {}};

  fs::create_directory(dir.path + "/out");
  std::vector<uint64_t> asked;
  {
    dos::ScopedWriteLimit limit([&](uint64_t bytes) {
      asked.push_back(bytes);
      return true;
    });
    ASSERT_TRUE(ZooInto(job, dir.path + "/out", &error)) << error;
  }
  EXPECT_EQ(dir.Read("out/BIG.DAT"), std::string(size, 'z'));
  EXPECT_GT(asked.size(), 1u);
  EXPECT_LT(*std::max_element(asked.begin(), asked.end()), size);
  EXPECT_EQ(std::accumulate(asked.begin(), asked.end(), uint64_t{0}), size);

  fs::remove_all(dir.path + "/out");
  fs::create_directory(dir.path + "/out");
  uint64_t allowed = 0;
  {
    dos::ScopedWriteLimit limit([&](uint64_t bytes) { return (allowed += bytes) <= size / 4; });
    EXPECT_FALSE(ZooInto(job, dir.path + "/out", &error));
  }
  EXPECT_NE(error.find("BIG.DAT: the unpack's limit is reached"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(dir.path + "/out"));
}

// LZH that lhasa does not unpack whole goes to our decoder, which says what it found in
// the unpack's words: a header CRC-16 that its data does not have.
TEST(UnpackOwn, LzhOurDecoderSaysWhichMemberIsDamaged) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("READ.ME", "read me, read me");
  std::vector<codecs::Member> members(1);
  members[0].name = "READ.ME";
  members[0].hostPath = dir.path + "/READ.ME";
  std::string error;
  ASSERT_TRUE(codecs::WriteLzhArchive(dir.path + "/A.LZH", members, &error)) << error;
  std::string bytes = dir.Read("A.LZH");
  ASSERT_EQ(bytes[20], '\x01') << "a level-1 header";
  bytes[22 + static_cast<unsigned char>(bytes[21])] ^= 0x01;  // the header's CRC-16
  dir.Write("A.LZH", bytes);
  fs::create_directory(dir.path + "/out");
  UnpackJob job{dir.path + "/A.LZH", dir.path + "/out", {}};
  EXPECT_FALSE(LhaInto(job, dir.path + "/out", &error));
  const std::string ours = "; our decoder: member \"READ.ME\": CRC-16 mismatch, the data is damaged";
  ASSERT_GT(error.size(), ours.size()) << error;
  EXPECT_EQ(error.substr(error.size() - ours.size()), ours);
}

// Bytes that pack poorly (a linear congruential generator's high bytes), `size` of them.
std::string Noise(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return out;
}

// The names in a directory, sorted.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A ZOO of a packed member of many pieces and a stored one, dated 1 January 1994.
std::string TwoMemberZoo(testkit::ScratchDir& dir, const std::string& packed, const std::string& stored) {
  dir.Write("BIG.TXT", packed);
  dir.Write("NOISE.DAT", stored);
  std::vector<codecs::Member> members(2);
  members[0].name = "DOCS/BIG.TXT";
  members[0].hostPath = dir.path + "/BIG.TXT";
  members[1].name = "NOISE.DAT";
  members[1].hostPath = dir.path + "/NOISE.DAT";
  for (auto& m : members) m.dosDateTime = codecs::DosStamp(1994, 1, 1, 12, 0, 0);
  std::string error;
  EXPECT_TRUE(codecs::WriteZooArchive(dir.path + "/A.ZOO", members, "", &error)) << error;
  return dir.Read("A.ZOO");
}

// Members far larger than one piece come out whole and dated; one whose CRC fails after
// many of its pieces were written leaves neither its file nor a temporary name.
TEST(UnpackOwn, MembersInPiecesComeOutWholeAndDatedOrNotAtAll) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::string text;
  for (int i = 0; text.size() < 1200000; ++i) text += "line " + std::to_string(i * 7919 % 100003) + " of many\n";
  const std::string noise = Noise(700000, 22);
  std::string zoo = TwoMemberZoo(dir, text, noise);
  fs::create_directory(dir.path + "/out");
  UnpackJob job{dir.path + "/A.ZOO", dir.path + "/out", {}};
  std::string error;
  ASSERT_TRUE(ZooInto(job, dir.path + "/out", &error)) << error;
  EXPECT_EQ(dir.Read("out/DOCS/BIG.TXT"), text);
  EXPECT_EQ(dir.Read("out/NOISE.DAT"), noise);
  std::tm fields = codecs::DosFields(codecs::DosStamp(1994, 1, 1, 12, 0, 0));
  const time_t stamp = mktime(&fields);
  for (const char* name : {"out/DOCS/BIG.TXT", "out/NOISE.DAT"}) {
    time_t mtime = 0;
    ASSERT_TRUE(dos::GetModificationTime(dir.path + "/" + name, &mtime)) << name;
    EXPECT_EQ(mtime, stamp) << name;
  }

  const size_t at = zoo.find(noise.substr(600000, 64));
  ASSERT_NE(at, std::string::npos) << "the noise is stored";
  zoo[at] = static_cast<char>(zoo[at] ^ 0x40);
  dir.Write("A.ZOO", zoo);
  fs::remove_all(dir.path + "/out");
  fs::create_directory(dir.path + "/out");
  EXPECT_FALSE(ZooInto(job, dir.path + "/out", &error));
  EXPECT_EQ(error, "\"NOISE.DAT\": CRC error");
  EXPECT_EQ(Names(dir.path + "/out"), std::vector<std::string>{"DOCS"});
  EXPECT_EQ(Names(dir.path + "/out/DOCS"), std::vector<std::string>{"BIG.TXT"});
}

}  // namespace
}  // namespace dosbin
