// Archives of the era that only our own readers unpack whole (LZH of -lh1- to -lh3- and
// of level 0 with directories, ZOO, PAK crushed and distilled, SQZ's methods, ZIP's
// reduce), converted by the built morvel into LZH and into ZIP and read back by lhasa and
// unzip. The real ones come from other projects' test sets outside the repository
// (-DMORVEL_SAMPLES, the codecs' SAMPLES.md); the others are made at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "codecs/arc/arc_directory.h"
#include "codecs/crc.h"
#include "codecs/lzh/lzh_header.h"
#include "codecs/member.h"
#include "codecs/sqz/sqz_reader.h"
#include "testkit/reducer.h"
#include "codecs/zip/zip_directory.h"
#include "testkit/hand_made_archives.h"
#include "codecs/zoo/zoo_reader.h"
#include "testkit/e2e.h"

namespace {

using e2e::Area;
using e2e::Tree;

// What a member holds as its archive's headers tell it: size and CRC (CRC-16 for LZH, ARC
// and ZOO; CRC-32 for SQZ and ZIP), by its name in upper case.
struct Listed {
  size_t size = 0;
  uint32_t crc = 0;
  bool crc32 = false;
  bool operator==(const Listed&) const = default;
};
using Listing = std::map<std::string, Listed>;

std::string Bytes(const std::string& path) {
  std::string bytes, error;
  EXPECT_TRUE(codecs::ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

std::string Upper(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  std::transform(name.begin(), name.end(), name.begin(), ::toupper);
  return name;
}

Listed Of(const std::string& data, bool crc32) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  return {data.size(), crc32 ? codecs::Crc32(p, data.size()) : codecs::Crc16(p, data.size()), crc32};
}

Listing ListingOf(const Tree& tree, bool crc32) {
  Listing listing;
  for (auto& [name, data] : tree) listing[Upper(name)] = Of(data, crc32);
  return listing;
}

// The members of an archive of ours or of the era, from its headers; zoo's CRC is checked
// by its reader, which gives the bytes.
Listing HeadersOf(char kind, const std::string& path) {
  std::string bytes = Bytes(path), error;
  Listing listing;
  if (kind == 'L') {
    std::vector<codecs::LzhHeader> headers;
    EXPECT_TRUE(codecs::ReadLzhHeaders(bytes, &headers, &error)) << error;
    for (auto& h : headers) {
      if (h.method != "-lhd-") listing[Upper(h.path)] = {h.originalSize, h.crc, false};
    }
  } else if (kind == 'K') {
    std::istringstream in(bytes);
    std::vector<codecs::ArcEntry> entries;
    std::streamoff end = 0;
    EXPECT_TRUE(codecs::ReadArcHeaders(in, &entries, &end, &error)) << error;
    for (auto& e : entries) listing[Upper(e.storedName)] = {e.originalSize, e.crc16, false};
  } else if (kind == 'O') {
    std::vector<codecs::ZooMember> members;
    EXPECT_TRUE(codecs::ReadZooArchive(bytes, &members, &error)) << error;
    for (auto& m : members) listing[Upper(codecs::ZooConfinedPath(m.directory, m.name))] = Of(m.data, false);
  } else if (kind == 'Q') {
    std::vector<codecs::SqzEntry> entries;
    EXPECT_TRUE(codecs::TestSqzBytes(bytes, &entries, &error)) << error;
    for (auto& e : entries) {
      if (!e.member.isDirectory) listing[Upper(e.member.name)] = {e.originalSize, e.crc32, true};
    }
  } else if (kind == 'Z') {
    std::vector<codecs::ZipEntry> entries;
    EXPECT_TRUE(codecs::ReadZipDirectory(bytes, &entries, &error)) << error;
    for (auto& e : entries) {
      if (!e.member.isDirectory) listing[Upper(e.member.name)] = {e.originalSize, e.crc32, true};
    }
  }
  return listing;
}

std::string Describe(const Listing& listing) {
  std::string text;
  for (auto& [name, l] : listing) text += name + " (" + std::to_string(l.size) + ") ";
  return text;
}

// One run of the built morvel in files/ of `area` on one archive into `to`, with the
// one-line scanner database.
e2e::Result Convert(const Area& area, const std::string& name, char to) {
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  return e2e::RunProgram({e2e::Morvel(), name, std::string(1, to)}, area.Path("files"),
                         {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
}

// Converts files/<name> (bytes `archive`) into each target (LZH and ZIP); each result,
// read by lhasa or unzip, holds what `want` lists.
void ConvertsWhole(const std::string& name, const std::string& archive, const Listing& want,
                   const std::string& targets = "LZ") {
  ASSERT_FALSE(want.empty()) << name;
  for (char to : targets) {
    SCOPED_TRACE(name + " into " + e2e::Extension(to));
    Area area;
    area.Write("files/" + name, archive);
    e2e::Result r = Convert(area, name, to);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string made = "files/" + name.substr(0, name.find('.')) + "." + e2e::Extension(to);
    ASSERT_TRUE(area.Exists(made)) << r.output << (area.Exists("files/MORVEL.log") ? area.Read("files/MORVEL.log") : "");
    Listing listing = ListingOf(e2e::ReadArchive(to, area.Path(made)), want.begin()->second.crc32);
    EXPECT_TRUE(listing == want) << "got " << Describe(listing) << "\nwant " << Describe(want);
  }
}

// A stored LZH of level 0 with a member in a subdirectory, the LZH and
// ZOO our writers make, and a ZIP of a stored and two reduced members.
TEST(OldArchives, MadeHereConvertWhole) {
  Tree tree = {{"README.TXT", e2e::Text(4000)}, {"SUB/TOOL.COM", e2e::Noise(900)}};
  ConvertsWhole("LEVEL0.LZH", e2e::StoredLzh({{"README.TXT", tree["README.TXT"]},
                                               {"SUB\\TOOL.COM", tree["SUB/TOOL.COM"]}}),
                ListingOf(tree, false));
  for (char kind : {'L', 'O'}) {
    Tree sample = e2e::SampleTree(true, static_cast<unsigned>(kind));
    Area area;
    std::string path = area.Path("MADE." + e2e::Extension(kind));
    e2e::MakeArchive(kind, path, sample);
    // An LZH of ours is of the target kind already: it goes into ZIP only.
    ConvertsWhole("MADE." + e2e::Extension(kind), Bytes(path), ListingOf(sample, false), kind == 'L' ? "Z" : "LZ");
  }
  std::string text = e2e::Text(30000, 4), noise = e2e::Noise(3000, 5);
  std::string zip = testkit::ZipArchiveOf({
      {"READ.ME", 0, "stored as it is", "stored as it is"},
      {"TEXT.DOC", 3, testkit::Reduce(text, 3, 32), text},
      {"DATA/NOISE.BIN", 5, testkit::Reduce(noise, 5, 8), noise},
  });
  ConvertsWhole("REDUCED.ZIP", zip,
                ListingOf({{"READ.ME", "stored as it is"}, {"TEXT.DOC", text}, {"DATA/NOISE.BIN", noise}}, true));
}

// An ARC or PAK upload that came over XMODEM: 1A up to the next 128-byte block after the
// end mark. It is taken for what it is and converted whole.
TEST(OldArchives, XmodemPaddedArcAndPakConvertWhole) {
  Tree tree = {{"README.TXT", e2e::Text(3000, 7)}, {"TOOL.COM", e2e::Noise(700, 7)}};
  for (char kind : {'A', 'K'}) {
    Area made;
    std::string path = made.Path("MADE." + e2e::Extension(kind));
    e2e::MakeArchive(kind, path, tree);
    std::string bytes = Bytes(path);
    bytes.append(128 - bytes.size() % 128, '\x1a');
    ConvertsWhole("PADDED." + e2e::Extension(kind), bytes, ListingOf(tree, false));
  }
}

// A ZIP of the files of `tree` made by Info-ZIP's zip with `options` (-fd: data descriptors).
std::string InfoZip(const Tree& tree, const std::vector<std::string>& options) {
  Area made;
  std::vector<std::string> argv = {"zip", "-q", "-X"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("MADE.ZIP");
  for (auto& [name, data] : tree) {
    made.Write("in/" + name, data);
    argv.push_back(name);
  }
  e2e::Result r = e2e::RunProgram(argv, made.Path("in"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return Bytes(made.Path("in/MADE.ZIP"));
}

// Every version-needed field set to 6.3, as some writers of data descriptors set it:
// unzip skips every member ("need PK compat. v6.3", exit 81).
std::string NeedingVersion63(std::string zip) {
  for (const char* signature : {"PK\3\4", "PK\1\2"})
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4))
      zip[at + (signature[2] == 3 ? 4 : 6)] = 63;
  return zip;
}

// One run of morvel on files/<name> into LZH; the log.
std::string ConvertIntoLzh(const Area& area, const std::string& name, const std::string& bytes) {
  area.Write("files/" + name, bytes);
  e2e::Result r = Convert(area, name, 'L');
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return area.Read("files/MORVEL.log");
}

// ZIPs that unzip refuses but whose every member our reader takes whole, CRC-checked:
// data descriptors with a version unzip will not try, and a central directory out of
// place (bytes added in transfer). A damaged member keeps either as found.
TEST(OldArchives, ZipsUnzipRefusesConvertWholeWhenEveryMemberChecks) {
  Tree tree = {{"README.TXT", e2e::Text(6000, 8)}, {"DOCS/TOOL.COM", e2e::Noise(900, 8)}, {"EMPTY.DAT", ""}};
  Listing want = ListingOf(tree, true);
  std::string described = NeedingVersion63(InfoZip(tree, {"-fd"}));
  Area probe;
  probe.Write("DD.ZIP", described);
  ASSERT_EQ(e2e::RunProgram({"unzip", "-t", probe.Path("DD.ZIP")}).exitCode, 81) << "unzip refuses it";
  ConvertsWhole("DD.ZIP", described, want, "L");

  std::string plain = InfoZip(tree, {});
  std::string shifted = std::string(plain).insert(plain.find("PK\3\4", 4), std::string(12, '\r'));
  Area area;
  std::string log = ConvertIntoLzh(area, "SHIFT.ZIP", shifted);
  EXPECT_NE(log.find("\r\nSHIFT.ZIP was damaged, its central directory 12 bytes from where it says: read from "
                     "the local headers\r\n"),
            std::string::npos)
      << log;
  EXPECT_LT(log.find("SHIFT.ZIP      "), log.find("SHIFT.ZIP was damaged")) << "after its conversion line";
  EXPECT_TRUE(ListingOf(e2e::ReadArchive('L', area.Path("files/SHIFT.LZH")), true) == want);

  for (auto [name, bytes] : {std::pair{std::string("DDBAD.ZIP"), described}, std::pair{std::string("SHIFTBAD.ZIP"), shifted}}) {
    SCOPED_TRACE(name);
    bytes[bytes.find("README.TXT") + 200] ^= 0x55;  // inside README.TXT's data
    Area bad;
    log = ConvertIntoLzh(bad, name, bytes);
    EXPECT_FALSE(bad.Exists("files/" + name.substr(0, name.find('.')) + ".LZH")) << log;
    EXPECT_EQ(bad.Read("files/" + name), bytes);
    EXPECT_NE(log.find(name + " could not be unpacked (archiver exit code 1), kept as found"), std::string::npos) << log;
    EXPECT_EQ(log.find("was damaged"), std::string::npos) << log;
  }
}

// Beside reduced members, an encrypted one still fails the unpacking: the archive stays as
// found and nothing is made.
TEST(OldArchives, AnEncryptedMemberKeepsTheArchiveAsFound) {
  std::string text = e2e::Text(5000, 6);
  std::string zip = testkit::ZipArchiveOf({
      {"TEXT.DOC", 4, testkit::Reduce(text, 4, 32), text},
      {"SECRET.TXT", 0, std::string(12, '\0') + "secret", "secret", codecs::kZipFlagEncrypted},
  });
  Area area;
  area.Write("files/LOCKED.ZIP", zip);
  e2e::Result r = Convert(area, "LOCKED.ZIP", 'L');
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(area.Exists("files/LOCKED.LZH"));
  EXPECT_EQ(area.Read("files/LOCKED.ZIP"), zip);
  EXPECT_NE(area.Read("files/MORVEL.log").find("LOCKED.ZIP could not be unpacked (archiver exit code 1), kept as found"),
            std::string::npos)
      << area.Read("files/MORVEL.log");
}

struct Sample {
  const char* path;  // below the samples directory
  char kind;
  const char* name;  // in the file area
};

const Sample kSamples[] = {
    {"fragglet/lhasa/test/archives/lharc113/lh1.lzh", 'L', "LH1.LZH"},
    {"fragglet/lhasa/test/archives/unlha32/lh2.lzh", 'L', "LH2.LZH"},
    {"fragglet/lhasa/test/archives/unlha32/lh3.lzh", 'L', "LH3.LZH"},
    {"mkrueger/unarc-rs/crates/unarc-rs/tests/zoo/store.zoo", 'O', "STORE.ZOO"},
    {"mkrueger/unarc-rs/crates/unarc-rs/tests/zoo/default.zoo", 'O', "DEFAULT.ZOO"},
    {"mkrueger/unarc-rs/crates/unarc-rs/tests/zoo/high_per.zoo", 'O', "HIGHPER.ZOO"},
    {"troglobit/zoo/sample.zoo", 'O', "SAMPLE.ZOO"},
    {"arc/license_crushed.pak", 'K', "CRUSHED.PAK"},
    {"arc/license_distilled.pak", 'K', "DISTILL.PAK"},
    {"sqz/license_m1.sqz", 'Q', "M1.SQZ"},
    {"sqz/license_m2.sqz", 'Q', "M2.SQZ"},
    {"sqz/license_m3.sqz", 'Q', "M3.SQZ"},
    {"sqz/license_m4.sqz", 'Q', "M4.SQZ"},
    {"zip/hwreduce.zip", 'Z', "HWREDUCE.ZIP"},
    {"zip/oldunzip_example_r.zip", 'Z', "EXAMPLER.ZIP"},
    {"zip/pkz80_reduce1.zip", 'Z', "PKZ80R1.ZIP"},
    {"zip/pkz80_reduce2.zip", 'Z', "PKZ80R2.ZIP"},
    {"zip/pkz80_reduce3.zip", 'Z', "PKZ80R3.ZIP"},
    {"zip/pkz80_reduce4.zip", 'Z', "PKZ80R4.ZIP"},
};

// Every member comes out as its archive's headers list it; what lhasa reads of an
// original (the -lh1- one) is also what the conversions hold; zoo's stored "../license"
// is plain LICENSE.
TEST(OldArchives, RealOnesOfTheEraConvertWhole) {
  std::string samples = MORVEL_SAMPLES_DIR;
  if (samples.empty()) GTEST_SKIP() << "no -DMORVEL_SAMPLES directory (codecs/*/SAMPLES.md)";
  for (const Sample& s : kSamples) {
    std::string path = samples + "/" + s.path;
    Listing want = HeadersOf(s.kind, path);
    if (std::string(s.name) == "LH1.LZH") {
      EXPECT_TRUE(ListingOf(e2e::ReadArchive('L', path), false) == want) << "lhasa and the headers agree";
    }
    ConvertsWhole(s.name, Bytes(path), want);
  }
}

}  // namespace
