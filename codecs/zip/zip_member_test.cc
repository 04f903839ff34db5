#include "codecs/zip/zip_member.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/zip/unreduce.h"
#include "testkit/files.h"
#include "testkit/hand_made_archives.h"
#include "testkit/reducer.h"
#include "testkit/samples_dir.h"
#include "testkit/test_bytes.h"

namespace codecs {
namespace {

using testkit::PackedMember;
using testkit::Text;

uint32_t CrcOf(const std::string& s) { return Crc32(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

std::string Hex32(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Raw deflate data of zlib's own deflater, as ZIP keeps it.
std::string Deflated(const std::string& data) {
  z_stream z = {};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Sample(const std::string& name) { return testkit::FileContents(testkit::SamplesDir("zip") + "/" + name); }

std::vector<ZipEntry> Entries(const std::string& archive) {
  std::vector<ZipEntry> entries;
  std::string error;
  EXPECT_TRUE(ReadZipDirectory(archive, &entries, &error)) << error;
  return entries;
}

// Archives of PKZIP 0.80 (one per factor), of PKZIP 0.9x and of another reducer (see
// SAMPLES.md): every reduced and stored member expands to its size and CRC-32, and the
// shrunk one is refused by name.
TEST(ZipMember, RealReducedArchives) {
  if (testkit::SamplesDir("zip").empty()) GTEST_SKIP() << "no -DMORVEL_SAMPLES directory (SAMPLES.md)";
  struct Case {
    const char* file;
    size_t members;
    size_t reduced;
  };
  const Case cases[] = {
      {"pkz80_reduce1.zip", 6, 4}, {"pkz80_reduce2.zip", 6, 4}, {"pkz80_reduce3.zip", 6, 4},
      {"pkz80_reduce4.zip", 6, 4}, {"oldunzip_example_r.zip", 1, 1}, {"oldunzip_rrr.zip", 1, 1},
      {"hwreduce.zip", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string archive = Sample(c.file);
    ASSERT_FALSE(archive.empty());
    const std::vector<ZipEntry> entries = Entries(archive);
    EXPECT_EQ(entries.size(), c.members);
    size_t reduced = 0;
    for (const ZipEntry& entry : entries) {
      SCOPED_TRACE(entry.member.name);
      std::string data, error;
      const bool expanded = ReadZipMember(archive, entry, &data, &error);
      if (entry.method == 1) {
        EXPECT_FALSE(expanded);
        EXPECT_EQ(error, "\"" + entry.member.name + "\": shrink is not expanded here");
        continue;
      }
      EXPECT_TRUE(expanded) << error;
      EXPECT_EQ(data.size(), entry.originalSize);
      EXPECT_EQ(CrcOf(data), entry.crc32);
      if (entry.method >= kZipFirstReduced && entry.method <= kZipLastReduced) ++reduced;
    }
    EXPECT_EQ(reduced, c.reduced);
  }
}

TEST(ZipMember, WhatIsRefused) {
  const std::string text = Text(2000, 4);
  const std::string reduced = testkit::Reduce(text, 3, 32);
  std::string wrong = text;
  wrong[1000] ^= 1;
  const std::string archive = testkit::ZipArchiveOf({
      {"GOOD.TXT", 3, reduced, text},
      {"SECRET.TXT", 3, reduced, text, kZipFlagEncrypted},
      {"WRONG.TXT", 3, reduced, wrong},
      {"CUT.TXT", 3, reduced.substr(0, reduced.size() - 20), text},
      {"SHORT.TXT", kZipStored, "abc", "abcd"},
      {"LONGER.TXT", kZipDeflated, Deflated(text), text + "x"},
      {"CUTDEF.TXT", kZipDeflated, Deflated(text).substr(0, 300), text},
      {"MORE.TXT", kZipDeflated, Deflated(text + text), text},
      {"DEFLATE64.TXT", 9, "", ""},
      {"CLAIMED.TXT", kZipDeflated, std::string("\x03\x00", 2), std::string(5000, 'a')},
      {"DEFLATED.TXT", kZipDeflated, Deflated(text), text},
  });
  const std::vector<ZipEntry> entries = Entries(archive);
  ASSERT_EQ(entries.size(), 11u);
  std::string data, error;
  for (size_t good : {0, 10}) {
    EXPECT_TRUE(ReadZipMember(archive, entries[good], &data, &error)) << error;
    EXPECT_EQ(data, text);
  }
  const std::string errors[] = {
      "\"SECRET.TXT\": encrypted",
      "\"WRONG.TXT\": CRC-32 " + Hex32(CrcOf(text)) + " where the directory gives " + Hex32(CrcOf(wrong)),
      "\"CUT.TXT\": reduced data ends after ",
      "\"SHORT.TXT\": stored with 3 bytes for 4",
      "\"LONGER.TXT\": deflated to 2000 bytes for 2001",
      "\"CUTDEF.TXT\": the deflated data is damaged",
      "\"MORE.TXT\": the deflated data is damaged",
      "\"DEFLATE64.TXT\": deflate64 is not expanded here",
      "\"CLAIMED.TXT\": 2 deflated bytes cannot give 5000",
  };
  for (size_t i = 1; i + 1 < entries.size(); ++i) {
    EXPECT_FALSE(ReadZipMember(archive, entries[i], &data, &error));
    EXPECT_EQ(error.substr(0, errors[i - 1].size()), errors[i - 1]);
    EXPECT_TRUE(data.empty());
  }
}

TEST(ZipMember, MethodNames) {
  EXPECT_EQ(ZipMethodName(0), "store");
  EXPECT_EQ(ZipMethodName(2), "reduce 1");
  EXPECT_EQ(ZipMethodName(5), "reduce 4");
  EXPECT_EQ(ZipMethodName(6), "implode");
  EXPECT_EQ(ZipMethodName(99), "method 99");
}

}  // namespace
}  // namespace codecs
