// Zoo archives written here are read back by unar and lsar (no zoo program is
// at hand) and walked by the small reader below, which also checks what those
// two ignore: the entry CRCs, the chain, the archive comment, and the zero
// block that zoo's own decoder needs at the end of each packed member.
#include "codecs/zoo/zoo_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/host_file.h"
#include "testkit/dos_stamps.h"
#include "testkit/reference_crc.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::DosToLocal;
using testkit::Text;
using testkit::Noise;
using testkit::ReferenceCrc16;
using testkit::RealText;
using testkit::RunProgram;
using testkit::ScratchDir;
namespace fs = std::filesystem;

// The CRCs below are checked against this loop; it gives the published check value of
// CRC-16/ARC.
TEST(ZooWriterTest, ReferenceCrcIsCrc16Arc) {
  EXPECT_EQ(ReferenceCrc16("123456789"), 0xBB3D);
  EXPECT_EQ(ReferenceCrc16(""), 0);
}

// ---- A reader of the method 2 stream, written from the format description.

class Bits {
 public:
  Bits(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Get(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      if (pos_ >= size_ * 8) throw std::runtime_error("read past the end of the packed data");
      v = v << 1 | ((data_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
      ++pos_;
    }
    return v;
  }
  size_t BitsLeft() const { return size_ * 8 - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A canonical prefix code, or a single symbol that takes no bits.
struct Code {
  int single = -1;
  std::vector<int> count = std::vector<int>(17, 0);
  std::vector<int> symbols;

  void FromLengths(const std::vector<int>& lengths) {
    for (int len : lengths) {
      if (len > 16) throw std::runtime_error("code length over 16");
      ++count[len];
    }
    count[0] = 0;
    for (int len = 1; len <= 16; ++len) {
      for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] == len) symbols.push_back(static_cast<int>(s));
      }
    }
  }
  int Decode(Bits& bits) const {
    if (single >= 0) return single;
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
      code |= static_cast<int>(bits.Get(1));
      if (code - first < count[len]) return symbols[index + code - first];
      index += count[len];
      first = (first + count[len]) << 1;
      code <<= 1;
    }
    throw std::runtime_error("invalid code");
  }
};

int ReadLength(Bits& bits) {
  int len = static_cast<int>(bits.Get(3));
  if (len == 7) {
    while (bits.Get(1)) ++len;
  }
  return len;
}

Code ReadSmallTable(Bits& bits, int countBits, int special) {
  Code code;
  const int n = static_cast<int>(bits.Get(countBits));
  if (n == 0) {
    code.single = static_cast<int>(bits.Get(countBits));
    return code;
  }
  std::vector<int> lengths;
  while (static_cast<int>(lengths.size()) < n) {
    lengths.push_back(ReadLength(bits));
    if (static_cast<int>(lengths.size()) == special) lengths.resize(lengths.size() + bits.Get(2), 0);
  }
  code.FromLengths(lengths);
  return code;
}

// Decodes blocks until the zero-length block; fails on anything else,
// including data left after that block beyond the padding of the last byte.
std::string DecodeZooLzh(const std::string& packed, size_t expectedSize) {
  Bits bits(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  std::string out;
  for (;;) {
    const uint32_t codes = bits.Get(16);
    if (codes == 0) break;
    const Code t = ReadSmallTable(bits, 5, 3);
    Code c;
    const int n = static_cast<int>(bits.Get(9));
    if (n == 0) {
      c.single = static_cast<int>(bits.Get(9));
    } else {
      std::vector<int> lengths;
      while (static_cast<int>(lengths.size()) < n) {
        const int item = t.Decode(bits);
        if (item == 0) lengths.push_back(0);
        else if (item == 1) lengths.resize(lengths.size() + 3 + bits.Get(4), 0);
        else if (item == 2) lengths.resize(lengths.size() + 20 + bits.Get(9), 0);
        else lengths.push_back(item - 2);
      }
      if (static_cast<int>(lengths.size()) != n) throw std::runtime_error("zero run past the table");
      c.FromLengths(lengths);
    }
    const Code p = ReadSmallTable(bits, 4, -1);
    for (uint32_t i = 0; i < codes; ++i) {
      const int symbol = c.Decode(bits);
      if (symbol < 256) {
        out += static_cast<char>(symbol);
        continue;
      }
      const int length = symbol - 253;
      const int cls = p.Decode(bits);
      const size_t offset = cls <= 1 ? cls : (size_t{1} << (cls - 1)) + bits.Get(cls - 1);
      if (offset + 1 > out.size() || offset >= 8192) throw std::runtime_error("match before the data");
      for (int k = 0; k < length; ++k) out += out[out.size() - offset - 1];
    }
    if (out.size() > expectedSize) throw std::runtime_error("more data than the entry says");
  }
  if (bits.BitsLeft() >= 8) throw std::runtime_error("data after the end block");
  return out;
}

// ---- The archive structure.

uint32_t Le16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s.at(at)) | static_cast<uint8_t>(s.at(at + 1)) << 8;
}
uint32_t Le32(const std::string& s, size_t at) { return Le16(s, at) | Le16(s, at + 2) << 16; }

struct ReadEntry {
  std::string path;  // directory/long-or-short name, as zoo tools join them
  int method = -1;
  uint32_t dosDateTime = 0;
  std::string contents;
};

// Walks the archive as zoo lays it out and returns its entries and comment.
void ReadZoo(const std::string& a, std::vector<ReadEntry>* entries, std::string* comment) {
  ASSERT_GE(a.size(), 42u);
  EXPECT_EQ(a.substr(0, 20), std::string("ZOO 2.10 Archive.\x1a\0\0", 20));
  EXPECT_EQ(Le32(a, 20), 0xFDC4A7DCu);
  const uint32_t start = Le32(a, 24);
  EXPECT_EQ(static_cast<uint32_t>(start + Le32(a, 28)), 0u);  // stored with its negation
  EXPECT_EQ(a[34], 1);                                        // archive header type
  const uint32_t commentAt = Le32(a, 35), commentSize = Le16(a, 39);
  *comment = commentSize ? a.substr(commentAt, commentSize) : "";
  EXPECT_EQ(commentAt == 0, commentSize == 0);

  uint32_t at = start;
  for (;;) {
    ASSERT_LE(at + 56, a.size());
    EXPECT_EQ(Le32(a, at), 0xFDC4A7DCu);
    ASSERT_EQ(a[at + 4], 2);  // entry type
    const uint32_t next = Le32(a, at + 6);
    const uint32_t varSize = Le16(a, at + 51);
    ASSERT_LE(at + 56 + varSize, a.size());
    std::string bytes = a.substr(at, 56 + varSize);
    const uint16_t storedCrc = static_cast<uint16_t>(Le16(bytes, 54));
    bytes[54] = bytes[55] = 0;
    EXPECT_EQ(ReferenceCrc16(bytes), storedCrc) << "entry at " << at;
    if (next == 0) {
      EXPECT_EQ(at + 56 + varSize, a.size()) << "the end of the chain is the end of the archive";
      break;
    }
    ReadEntry e;
    e.method = static_cast<uint8_t>(a[at + 5]);
    const uint32_t offset = Le32(a, at + 10);
    e.dosDateTime = Le16(a, at + 14) << 16 | Le16(a, at + 16);
    const uint16_t crc = static_cast<uint16_t>(Le16(a, at + 18));
    const uint32_t size = Le32(a, at + 20), stored = Le32(a, at + 24);
    EXPECT_EQ(a[at + 28], e.method == 2 ? 2 : 1);  // version needed to extract
    EXPECT_EQ(a[at + 30], 0);                      // not deleted
    const std::string shortName = a.substr(at + 38, 13).c_str();
    std::string longName, dir;
    ASSERT_GE(varSize, 10u);
    const uint8_t nameLen = a[at + 56], dirLen = a[at + 57];
    ASSERT_EQ(varSize, 10u + nameLen + dirLen);
    if (nameLen) longName = a.substr(at + 58, nameLen).c_str();
    if (dirLen) dir = a.substr(at + 58 + nameLen, dirLen).c_str();
    EXPECT_EQ(Le16(a, at + 58 + nameLen + dirLen), 1u);  // MS-DOS
    e.path = (dir.empty() ? "" : dir + "/") + (longName.empty() ? shortName : longName);
    EXPECT_EQ(a.substr(offset - 5, 5), std::string("@)#(\0", 5));
    ASSERT_LE(offset + stored, a.size());
    EXPECT_EQ(next, offset + stored);
    const std::string data = a.substr(offset, stored);
    if (e.method == 0) {
      EXPECT_EQ(stored, size);
      e.contents = data;
    } else {
      ASSERT_EQ(e.method, 2);
      try {
        e.contents = DecodeZooLzh(data, size);
      } catch (const std::exception& ex) {
        ADD_FAILURE() << e.path << ": " << ex.what();
      }
    }
    EXPECT_EQ(e.contents.size(), size) << e.path;
    EXPECT_EQ(ReferenceCrc16(e.contents), crc) << e.path;
    entries->push_back(e);
    at = next;
  }
}

// ---- Cases.

struct Entry {
  std::string name;
  std::string contents;
  bool directory = false;
  uint32_t dos = DosStamp(1993, 11, 2, 8, 15, 42);
  int method = -1;  // expected, -1 for either
};

struct Case {
  std::string label;
  std::vector<Entry> entries;
  std::string comment;
};

Entry File(std::string name, std::string contents, int method = -1) {
  Entry e;
  e.name = std::move(name);
  e.contents = std::move(contents);
  e.method = method;
  return e;
}

Entry Directory(std::string name) {
  Entry e;
  e.name = std::move(name);
  e.directory = true;
  return e;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"Empty", {File("EMPTY.TXT", "", 0)}, ""});
  cases.push_back({"OneByte", {File("ONE.TXT", "x", 0)}, "One line comment\r\n"});
  cases.push_back({"Sizes64KAround",
                   {File("K64M1.TXT", Text(65535, 1), 2), File("K64.TXT", Text(65536, 2), 2),
                    File("K64P1.TXT", Text(65537, 3), 2)},
                   ""});
  cases.push_back({"RandomFourMiB", {File("RANDOM.BIN", Noise(4 << 20, 7), 0)}, ""});
  cases.push_back({"OneByteRunOneMiB", {File("RUN.BIN", std::string(1 << 20, 'A'), 2)}, ""});
  cases.push_back({"Text", {File("GPL3.TXT", RealText(), 2)},
                   "This archive was packed for the\r\nfile area of a board.\r\n"});
  cases.push_back(
      {"TextRunText", {File("MIXED.DAT", Text(150000, 4) + std::string(3 << 20, '\0') + Text(150000, 5), 2)}, ""});
  {
    Case many{"ThreeHundredFiles", {}, "300 files"};
    for (int i = 0; i < 300; ++i) {
      Entry e = File("F" + std::to_string(i) + ".TXT", Text(1 + (i * 37) % 3000, 100 + i));
      e.dos = DosStamp(1985 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 2) % 60);
      many.entries.push_back(e);
    }
    cases.push_back(many);
  }
  cases.push_back({"NestedDirectories",
                   {Directory("DOCS"), File("DOCS/README.TXT", Text(5000, 21), 2), Directory("DOCS/SUB"),
                    File("DOCS/SUB/DEEP/NOTE.TXT", Text(900, 22)), File("TOP.TXT", Text(3000, 23)),
                    File("DOCS/SUB/ZERO.DAT", "", 0)},
                   ""});
  cases.push_back({"LongNames",
                   {File("Read Me First.text", Text(4000, 40), 2), File("a.b.c", "abc", 0),
                    File("VERYLONGNAME.TXT", Text(100, 41)), File("DIR/.profile", Text(300, 42))},
                   ""});
  return cases;
}

class ZooWriterTest : public ::testing::TestWithParam<Case> {};

TEST_P(ZooWriterTest, ReadersGetEveryMemberBack) {
  const Case& c = GetParam();
  ScratchDir dir;
  fs::create_directories(dir.Path("in"));
  std::vector<Member> members;
  std::vector<Entry> files;
  for (size_t i = 0; i < c.entries.size(); ++i) {
    const Entry& e = c.entries[i];
    Member m;
    m.name = e.name;
    m.isDirectory = e.directory;
    m.dosDateTime = e.dos;
    if (!e.directory) {
      m.hostPath = dir.Path("in/" + std::to_string(i));
      std::string error;
      ASSERT_TRUE(WriteWholeFile(m.hostPath, e.contents, &error)) << error;
      files.push_back(e);
    }
    members.push_back(m);
  }
  const std::string archive = dir.Path("TEST.ZOO");
  std::string error;
  ASSERT_TRUE(WriteZooArchive(archive, members, c.comment, &error)) << error;

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(archive, &bytes, &error));
  std::vector<ReadEntry> read;
  std::string comment;
  ReadZoo(bytes, &read, &comment);
  EXPECT_EQ(comment, c.comment);
  ASSERT_EQ(read.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(read[i].path, files[i].name);
    EXPECT_EQ(read[i].dosDateTime, files[i].dos);
    if (files[i].method >= 0) {
      EXPECT_EQ(read[i].method, files[i].method) << files[i].name;
    }
    EXPECT_TRUE(read[i].contents == files[i].contents) << files[i].name;
  }

  const auto unar = RunProgram({"unar", "-q", "-D", "-o", dir.Path("unar"), archive});
  ASSERT_EQ(unar.exitCode, 0) << unar.output << unar.errors;
  size_t found = 0;
  for (const auto& item : fs::recursive_directory_iterator(dir.Path("unar"))) found += item.is_regular_file();
  EXPECT_EQ(found, files.size());
  for (const Entry& e : files) {
    const std::string path = dir.Path("unar/" + e.name);
    std::string contents;
    ASSERT_TRUE(ReadWholeFile(path, &contents, &error)) << error;
    EXPECT_TRUE(contents == e.contents) << "unar: contents of " << e.name;
    time_t mtime = 0;
    ASSERT_TRUE(dos::GetModificationTime(path, &mtime));
    EXPECT_EQ(mtime, DosToLocal(e.dos)) << "unar: date of " << e.name;
  }

  const auto listed = RunProgram({"lsar", "-j", archive}, "", {}, "", testkit::Streams::kApart);
  ASSERT_EQ(listed.exitCode, 0) << listed.errors;
  size_t at = 0;
  for (const Entry& e : files) {
    const size_t name = listed.output.find("\"XADFileName\": \"" + e.name + "\"", at);
    ASSERT_NE(name, std::string::npos) << e.name << " missing or out of order";
    at = name + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZooWriterTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.label; });

struct Refusal {
  std::string label;
  std::vector<Entry> entries;
  std::string comment;
};

class ZooWriterRefusalTest : public ::testing::TestWithParam<Refusal> {};

// What a zoo archive cannot hold fails the write and leaves the target as it was.
TEST_P(ZooWriterRefusalTest, FailsWithoutTouchingTheTarget) {
  const Refusal& r = GetParam();
  ScratchDir dir;
  std::string error;
  std::vector<Member> members;
  for (size_t i = 0; i < r.entries.size(); ++i) {
    Member m;
    m.name = r.entries[i].name;
    m.isDirectory = r.entries[i].directory;
    m.hostPath = dir.Path("in" + std::to_string(i));
    if (!m.isDirectory) {
      ASSERT_TRUE(WriteWholeFile(m.hostPath, r.entries[i].contents, &error));
    }
    members.push_back(m);
  }
  ASSERT_TRUE(WriteWholeFile(dir.Path("OLD.ZOO"), "earlier archive", &error));
  const size_t before = std::distance(fs::directory_iterator(dir.path), fs::directory_iterator());
  error.clear();
  EXPECT_FALSE(WriteZooArchive(dir.Path("OLD.ZOO"), members, r.comment, &error));
  EXPECT_FALSE(error.empty());
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(dir.Path("OLD.ZOO"), &contents, &error));
  EXPECT_EQ(contents, "earlier archive");
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator())),
            before);
}

INSTANTIATE_TEST_SUITE_P(
    Members, ZooWriterRefusalTest,
    ::testing::Values(Refusal{"EmptyDirectory", {File("A.TXT", "a"), Directory("EMPTY")}, ""},
                      Refusal{"DirectoryBesideFiles", {File("DOCS2/A.TXT", "a"), Directory("DOCS")}, ""},
                      Refusal{"ParentPart", {File("../A.TXT", "a")}, ""},
                      Refusal{"CommentTooLong", {File("A.TXT", "a")}, std::string(65536, 'c')},
                      Refusal{"DirectoryNameTooLong", {File(std::string(300, 'D') + "/A.TXT", "a")}, ""}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.label; });

}  // namespace
}  // namespace codecs
