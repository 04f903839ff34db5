#include "codecs/zip/zip_directory.h"

#include <gtest/gtest.h>

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/zip/zip_member.h"
#include "testkit/files.h"
#include "testkit/hand_made_archives.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using namespace std::string_literals;

using testkit::FileContents;
using testkit::PackedMember;
using testkit::Text;
using testkit::Noise;
using testkit::RunProgram;
using testkit::ScratchDir;
using testkit::ZipArchiveOf;

uint32_t CrcOf(const std::string& s) { return Crc32(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

std::vector<ZipEntry> Read(const std::string& archive) {
  std::vector<ZipEntry> entries;
  std::string error;
  EXPECT_TRUE(ReadZipDirectory(archive, &entries, &error)) << error;
  return entries;
}

std::string ReadError(const std::string& archive) {
  std::vector<ZipEntry> entries;
  std::string error;
  EXPECT_FALSE(ReadZipDirectory(archive, &entries, &error));
  EXPECT_TRUE(entries.empty());
  return error;
}

// An archive of Info-ZIP's zip: a text (deflated), noise (stored) and a directory.
std::string InfoZipArchive(const ScratchDir& dir, const std::vector<std::string>& options = {}) {
  dir.Write("README.TXT", Text(5000, 1));
  dir.Write("DATA.BIN", Noise(2000, 2));
  dir.Sub("DOCS");
  EXPECT_EQ(RunProgram({"touch", "-d", "2001-02-03 04:05:06", "README.TXT"}, dir.path).exitCode, 0);
  std::vector<std::string> argv = {"zip", "-q", "-X"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"OUT.ZIP", "README.TXT", "DATA.BIN", "DOCS"});
  testkit::Result made = RunProgram(argv, dir.path);
  EXPECT_EQ(made.exitCode, 0) << made.errors;
  return FileContents(dir.Path("OUT.ZIP"));
}

TEST(ZipDirectory, MembersOfInfoZip) {
  ScratchDir dir;
  const std::string archive = InfoZipArchive(dir);
  const std::vector<ZipEntry> entries = Read(archive);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].member.name, "README.TXT");
  EXPECT_EQ(entries[0].method, 8);
  EXPECT_EQ(entries[0].originalSize, 5000u);
  EXPECT_LT(entries[0].compressedSize, 5000u);
  EXPECT_EQ(entries[0].crc32, CrcOf(Text(5000, 1)));
  EXPECT_EQ(entries[0].member.dosDateTime, DosStamp(2001, 2, 3, 4, 5, 6));
  EXPECT_FALSE(entries[0].member.isDirectory);
  EXPECT_FALSE(IsEncrypted(entries[0]));
  EXPECT_EQ(entries[1].member.name, "DATA.BIN");
  EXPECT_EQ(entries[1].method, kZipStored);
  EXPECT_EQ(archive.substr(entries[1].dataOffset, entries[1].compressedSize), Noise(2000, 2));
  EXPECT_EQ(entries[2].member.name, "DOCS/");
  EXPECT_TRUE(entries[2].member.isDirectory);
}

TEST(ZipDirectory, EncryptedMembersAreMarked) {
  ScratchDir dir;
  const std::vector<ZipEntry> entries = Read(InfoZipArchive(dir, {"-P", "secret"}));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(IsEncrypted(entries[0]));
  EXPECT_TRUE(IsEncrypted(entries[1]));
}

TEST(ZipDirectory, BytesBeforeTheArchiveAndACommentAfterIt) {
  const std::vector<PackedMember> members = {{"A.TXT", kZipStored, "alpha", "alpha"},
                                             {"B.TXT", kZipStored, "beta", "beta"}};
  const std::string stub = "MZ a self-extracting stub";
  const std::string archive = stub + ZipArchiveOf(members, std::string("PK\5\6 not the end record", 24));
  const std::vector<ZipEntry> entries = Read(archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(archive.substr(entries[0].dataOffset, 5), "alpha");
  EXPECT_EQ(archive.substr(entries[1].dataOffset, 4), "beta");
  EXPECT_EQ(entries[1].member.dosDateTime, 0x2A6B5C21u);
  EXPECT_EQ(entries[1].member.attributes, 0x20);
  EXPECT_EQ(Read(ZipArchiveOf({})).size(), 0u);
}

TEST(ZipDirectory, DamagedArchives) {
  const std::string good = ZipArchiveOf({{"A.TXT", kZipStored, "alpha", "alpha"}});
  const size_t end = testkit::EndRecordOffset(good);
  const size_t central = testkit::CentralDirectoryOffset(good);
  auto with = [&](size_t at, const std::string& bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  struct Case {
    const char* what;
    std::string archive;
    std::string error;
  };
  const Case cases[] = {
      {"nothing", "", "no ZIP end record: not a ZIP archive, or one part of several"},
      {"a text", "just some text, not an archive at all", "no ZIP end record: not a ZIP archive, or one part of several"},
      {"cut in the end record", good.substr(0, good.size() - 1),
       "no ZIP end record: not a ZIP archive, or one part of several"},
      {"a comment longer than what follows", with(end + 20, "\x01"),
       "no ZIP end record: not a ZIP archive, or one part of several"},
      {"the second part of two", with(end + 4, "\x01"), "one part of a multi-part ZIP archive"},
      {"a Zip64 end locator", good.substr(0, end) + "PK\6\7" + std::string(16, '\0') + good.substr(end), "a Zip64 archive"},
      {"a directory larger than the archive", with(end + 12, "\xFF\x00\x01"s),
       "the central directory of 65791 bytes at offset " + std::to_string(central) +
           " does not fit before the end record at offset " + std::to_string(end)},
      {"a directory record missing", with(central, "XK"), "no central directory record at offset " + std::to_string(central)},
      {"a name running past the directory", with(central + 28, "\xFF"),
       "the central directory record at offset " + std::to_string(central) + " runs past the directory"},
      {"two members listed, one there", with(end + 8, "\x02\x00\x02"s), "no central directory record at offset " + std::to_string(end)},
      {"a local header missing", with(0, "PK\1"), "\"A.TXT\": no local header at offset 0"},
      {"a local header past the members", with(central + 42, "\x40"), "\"A.TXT\": no local header at offset 64"},
      {"data running past the members", with(central + 20, "\x06"), "\"A.TXT\": its 6 bytes at offset 35 run past the members"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadError(c.archive), c.error);
  }
}

// Bytes added on the way outside the members' data, or a directory offset that is wrong,
// leave the central directory out of place: each member is found at its own local header
// (with and without data descriptors), as long as the local headers name exactly the
// directory's members, in its order, as it describes them.
TEST(ZipDirectory, ReadAroundADirectoryOutOfPlace) {
  auto readAround = [](const std::string& bytes, int64_t* shift, std::string* error) {
    std::vector<ZipEntry> entries;
    bool ok = ReadZipFromLocalHeaders(bytes, &entries, shift, error);
    EXPECT_EQ(entries.empty(), !ok);
    return entries;
  };
  for (bool descriptors : {false, true}) {
    SCOPED_TRACE(descriptors ? "data descriptors" : "sizes in the local headers");
    ScratchDir dir;
    const std::string archive = InfoZipArchive(dir, descriptors ? std::vector<std::string>{"-fd"} : std::vector<std::string>{});
    const size_t second = archive.find("PK\3\4", 4), central = archive.find("PK\1\2");
    const size_t end = archive.size() - 22;
    int64_t shift = 0;
    std::string error;
    EXPECT_TRUE(readAround(archive, &shift, &error).empty());
    EXPECT_EQ(error, "the central directory is where the end record says");

    std::string offsetTooFar = archive;
    offsetTooFar[end + 16] = static_cast<char>(offsetTooFar[end + 16] + 5);
    const std::pair<std::string, int64_t> damaged[] = {
        {std::string(archive).insert(second, std::string(12, '\r')), 12},
        {std::string(archive).insert(central, "\x1a\x1a\x1a"), 3},
        {offsetTooFar, -5},
    };
    for (auto& [bytes, want] : damaged) {
      SCOPED_TRACE(want);
      std::vector<ZipEntry> entries;
      EXPECT_FALSE(ReadZipDirectory(bytes, &entries, &error));
      entries = readAround(bytes, &shift, &error);
      ASSERT_EQ(entries.size(), 3u) << error;
      EXPECT_EQ(shift, want);
      EXPECT_EQ(entries[0].member.name, "README.TXT");
      std::string data;
      EXPECT_TRUE(ReadZipMember(bytes, entries[1], &data, &error)) << error;
      EXPECT_TRUE(data == Noise(2000, 2));
    }

    const std::string gap(12, '\r');
    std::string otherCrc = std::string(archive).insert(central, gap);
    otherCrc[14] ^= 1;
    struct Case {
      const char* what;
      std::string archive, error;
    };
    const Case refused[] = {
        {"a local header the directory does not name", std::string(archive).insert(central, "PK\3\4" + gap),
         "a local header at offset " + std::to_string(central) + " that the central directory does not name"},
        {"members out of order",
         archive.substr(second, central - second) + archive.substr(0, second) + gap + archive.substr(central),
         "\"README.TXT\": the local header at offset 0 is another member's"},
        {"a CRC that is not the directory's", descriptors ? "" : otherCrc,
         "\"README.TXT\": the local header at offset 0 does not describe it as the central directory does"},
    };
    for (const Case& c : refused) {
      if (c.archive.empty()) continue;  // with data descriptors the local header keeps no CRC
      SCOPED_TRACE(c.what);
      EXPECT_TRUE(readAround(c.archive, &shift, &error).empty());
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace codecs
