// The zoo reader: archives our writer makes read back whole; hand-built LZW
// streams and damaged archives show the fine print; archives made by zoo
// itself (see SAMPLES.md) read with every CRC right.
#include "codecs/zoo/zoo_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codecs/little_endian.h"
#include "codecs/member.h"
#include "codecs/zoo/zoo_lzw.h"
#include "codecs/zoo/zoo_writer.h"
#include "testkit/files.h"
#include "testkit/samples_dir.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

namespace fs = std::filesystem;
using testkit::ScratchDir;

struct File {
  std::string name;  // as given to the writer
  std::string data;
};

std::string WriteArchive(const ScratchDir& dir, const std::vector<File>& files) {
  std::vector<Member> members;
  int n = 0;
  for (const File& f : files) {
    Member m;
    m.name = f.name;
    m.hostPath = dir.Write("in" + std::to_string(n++), f.data);
    m.dosDateTime = DosStamp(1994, 3, 1 + n, 12, 30, 2 * n);
    members.push_back(m);
  }
  std::string error;
  const std::string archive = dir.Path("test.zoo");
  EXPECT_TRUE(WriteZooArchive(archive, members, "", &error)) << error;
  return testkit::FileContents(archive);
}

bool Read(const std::string& bytes, std::vector<ZooMember>* members, std::string* error) {
  const bool ok = ReadZooArchive(bytes, members, error);
  if (!ok) {
    EXPECT_FALSE(error->empty());
  }
  return ok;
}

TEST(ZooReader, ReadsBackWhatOurWriterWrites) {
  ScratchDir dir;
  const std::vector<File> files = {
      {"EMPTY.TXT", ""},
      {"ONE", "x"},
      {"PROSE.TXT", testkit::Text(50000, 1)},
      {"NOISE.BIN", testkit::Noise(3000, 2)},
      {"DOCS/GUIDE/README.DOC", testkit::RealText()},
      {"a longer name.text", testkit::Text(100, 3)},
      {"src/Main File.c", std::string(70000, 'z')},
  };
  const std::string bytes = WriteArchive(dir, files);
  std::vector<ZooMember> members;
  std::string error;
  ASSERT_TRUE(Read(bytes, &members, &error)) << error;
  ASSERT_EQ(members.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const ZooMember& m = members[i];
    EXPECT_EQ(m.directory.empty() ? m.name : m.directory + "/" + m.name, files[i].name);
    EXPECT_TRUE(m.data == files[i].data) << files[i].name;
    EXPECT_EQ(m.originalSize, files[i].data.size());
    EXPECT_EQ(m.dosDateTime, DosStamp(1994, 3, 2 + static_cast<int>(i), 12, 30, 2 * static_cast<int>(i + 1)));
  }
  EXPECT_EQ(members[0].method, 0);  // empty
  EXPECT_EQ(members[2].method, 2);  // packed
  EXPECT_EQ(members[3].method, 0);  // would not shrink
}

// The entry layout, as our writer places the first entry right after the header.
constexpr size_t kFirstEntry = 42;
constexpr size_t kDeletedAt = 30;

TEST(ZooReader, DamageIsReported) {
  ScratchDir dir;
  const std::string good = WriteArchive(dir, {{"A.TXT", testkit::Text(5000, 4)}, {"B.TXT", "bee"}});
  std::vector<ZooMember> members;
  std::string error;
  ASSERT_TRUE(Read(good, &members, &error)) << error;
  const uint32_t secondEntry = GetLe(good, kFirstEntry + 6, 4);
  const uint32_t firstData = GetLe(good, kFirstEntry + 10, 4);

  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  std::vector<Case> cases;
  std::string s = good;
  s[firstData + 40] ^= 0x55;
  cases.push_back({"packed data changed", s, "\"A.TXT\": "});
  s = good;
  s[GetLe(good, secondEntry + 10, 4)] = 'B';
  cases.push_back({"stored data changed", s, "\"B.TXT\": CRC error"});
  cases.push_back({"cut inside the data", good.substr(0, firstData + 100), "runs past the end of the archive"});
  cases.push_back({"cut inside the chain", good.substr(0, secondEntry + 20), "missing or damaged"});
  s = good;
  s[20] = 0;
  cases.push_back({"no tag", s, "not a zoo archive"});
  s = good;
  s[28] ^= 1;
  cases.push_back({"start offset check", s, "start offset"});
  s = good;
  std::string backToFirst;
  PutLe32(backToFirst, kFirstEntry);
  s.replace(secondEntry + 6, 4, backToFirst);
  cases.push_back({"chain turning back", s, "turns back"});
  s = good;
  s[kFirstEntry + 5] = 7;
  cases.push_back({"unknown method", s, "unknown method 7"});
  for (const Case& c : cases) {
    members.clear();
    EXPECT_FALSE(Read(c.bytes, &members, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ZooReader, DeletedEntriesAreSkipped) {
  ScratchDir dir;
  std::string bytes = WriteArchive(dir, {{"GONE.TXT", "old"}, {"KEPT.TXT", "new"}});
  bytes[kFirstEntry + kDeletedAt] = 1;
  std::vector<ZooMember> members;
  std::string error;
  ASSERT_TRUE(Read(bytes, &members, &error)) << error;
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "KEPT.TXT");
}

TEST(ZooReader, ConfinedPath) {
  const struct {
    const char* directory;
    const char* name;
    const char* path;
  } cases[] = {
      {"", "license", "license"},
      {"..", "license", "license"},
      {"../../etc", "passwd", "etc/passwd"},
      {"/usr/local/doc", "x.txt", "usr/local/doc/x.txt"},
      {"a/../b", "f", "a/b/f"},
      {"./a/./b/", "f", "a/b/f"},
      {"C:/dos", "f", "dos/f"},
      {"a\\b", "f", "a/b/f"},
      {"a", "..", ""},
      {"a", ".", ""},
      {"a", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZooConfinedPath(c.directory, c.name), c.path) << c.directory << " + " << c.name;
}

// ---- Method 1

// Codes least significant bit first, as zoo's lzc.c writes them.
class CodeWriter {
 public:
  void Put(uint32_t code, int width) {
    acc_ |= static_cast<uint64_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  std::vector<uint8_t> Finish() {
    if (bits_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_));
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

// The compressor as zoo's lzc.c runs it: a clear first; a new string's entry
// made before its prefix is written; the width grows once the next free code
// passes the largest of the width, and at 13 bits a full table is cleared.
std::vector<uint8_t> ZooCompress(const std::string& data) {
  CodeWriter out;
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
  int width = 9;
  uint32_t maxCode = 512, freeCode = 258;
  out.Put(256, width);
  if (data.empty()) {
    out.Put(257, width);
    return out.Finish();
  }
  uint32_t prefix = static_cast<uint8_t>(data[0]);
  for (size_t i = 1; i < data.size(); ++i) {
    const uint8_t k = static_cast<uint8_t>(data[i]);
    const auto found = table.find({prefix, k});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    if (freeCode < 8192) table[{prefix, k}] = freeCode;
    ++freeCode;
    out.Put(prefix, width);
    prefix = k;
    if (freeCode <= maxCode) continue;
    if (width == 13) {
      out.Put(256, width);
      table.clear();
      width = 9;
      maxCode = 512;
      freeCode = 258;
    } else {
      ++width;
      maxCode <<= 1;
    }
  }
  out.Put(prefix, width);
  out.Put(257, width);
  return out.Finish();
}

std::pair<bool, std::string> Lzw(const std::vector<uint8_t>& packed, uint64_t size) {
  std::vector<uint8_t> out;
  std::string error;
  const bool ok = DecodeZooLzw(packed.data(), packed.size(), size, &out, &error);
  return {ok, ok ? std::string(out.begin(), out.end()) : error};
}

TEST(ZooLzw, HandBuiltStreams) {
  auto codes = [](std::initializer_list<uint32_t> list) {
    CodeWriter w;
    for (uint32_t c : list) w.Put(c, 9);
    return w.Finish();
  };
  EXPECT_EQ(Lzw(codes({256, 257}), 0), std::make_pair(true, std::string()));
  EXPECT_EQ(Lzw(codes({256, 'a', 'b', 258, 257}), 4), std::make_pair(true, std::string("abab")));
  EXPECT_EQ(Lzw(codes({256, 'a', 258, 257}), 3), std::make_pair(true, std::string("aaa")));  // code being defined
  EXPECT_EQ(Lzw(codes({256, 'a', 256, 'b', 257}), 2), std::make_pair(true, std::string("ab")));
  EXPECT_FALSE(Lzw(codes({256, 'a', 259, 257}), 3).first);  // not defined yet
  EXPECT_FALSE(Lzw(codes({256, 300, 257}), 2).first);       // a string right after a clear
  EXPECT_FALSE(Lzw(codes({256, 'a', 'b'}), 2).first);       // no end code
  EXPECT_FALSE(Lzw(codes({256, 'a', 'b', 257}), 1).first);  // longer than the original
  EXPECT_FALSE(Lzw(codes({256, 'a', 'b', 257}), 3).first);  // shorter
}

// Through every code width and several full tables, what lzc writes comes back.
TEST(ZooLzw, RoundTripsThroughFullTables) {
  for (const std::string& data : {testkit::Text(300000, 5), testkit::Noise(60000, 6), std::string(100000, 'q'),
                                  std::string()}) {
    const auto result = Lzw(ZooCompress(data), data.size());
    ASSERT_TRUE(result.first) << result.second;
    EXPECT_TRUE(result.second == data) << data.size();
  }
}

// ---- Archives made by zoo

fs::path Fixture(const std::string& repoAndPath) { return testkit::SamplesDir(repoAndPath); }

TEST(ZooFixtures, ArchivesMadeByZoo) {
  if (!fs::is_directory(Fixture(""))) GTEST_SKIP() << "no fixtures (see SAMPLES.md)";
  const std::string license = "mkrueger/unarc-rs/crates/unarc-rs/tests/zoo/";
  const struct {
    std::string path;
    uint8_t method;
    const char* directory;
    const char* name;
  } cases[] = {
      {license + "store.zoo", 0, "..", "license"},
      {license + "default.zoo", 1, "", "license"},
      {license + "high_per.zoo", 2, "..", "license"},
      {"troglobit/zoo/sample.zoo", 2, "", "readme"},
  };
  std::string licenseText;
  for (const auto& c : cases) {
    std::vector<ZooMember> members;
    std::string error;
    ASSERT_TRUE(Read(testkit::FileContents(Fixture(c.path)), &members, &error)) << c.path << ": " << error;
    ASSERT_EQ(members.size(), 1u) << c.path;
    EXPECT_EQ(members[0].method, c.method) << c.path;
    EXPECT_EQ(members[0].directory, c.directory) << c.path;
    EXPECT_EQ(members[0].name, c.name) << c.path;
    EXPECT_EQ(ZooConfinedPath(members[0].directory, members[0].name), c.name) << c.path;
    EXPECT_EQ(members[0].data.size(), members[0].originalSize);
    if (c.name == std::string("license")) {
      if (licenseText.empty()) licenseText = members[0].data;
      EXPECT_TRUE(members[0].data == licenseText) << c.path;
    }
  }
  std::vector<ZooMember> members;
  std::string error;
  EXPECT_FALSE(Read(testkit::FileContents(Fixture(license + "wrongcrc16.zoo")), &members, &error));
  EXPECT_NE(error.find("\"../license\": CRC error"), std::string::npos) << error;
}

}  // namespace
}  // namespace codecs
