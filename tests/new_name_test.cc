// The name an archive is converted into, when a file of that name is there already: an
// unrelated upload under the new name is never replaced, an earlier conversion of the
// same upload is noted without unpacking anything, and an old LZH repacked under its own
// name replaces the archive as found only when nothing of it was lost. In the walk and in
// single-archive mode alike.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

const Tree kOld = {{"README.TXT", e2e::Text(4000, 5)}, {"TOOL.COM", e2e::Noise(900, 5)}};
const Tree kHidden = {{"LONGNAME.TEXT", "hidden from DOS"}, {"README.TXT", "read me"}};

std::string OldLzh() { return e2e::StoredLzh({kOld.begin(), kOld.end()}); }

struct Case {
  std::string name;
  std::string upload;                         // the archive treated
  std::function<void(const Area&)> make;      // writes it (and what lies beside it) in files/
  std::string list;                           // FILES.BBS before the run
  std::string listAfter;                      // and after it
  std::string logSays;                        // a whole line of the log
  bool problem;                               // that line is a problem entry
  bool unpacked;                              // the upload was unpacked
  std::vector<std::string> untouched;         // files whose bytes stay as they were
};

std::vector<Case> Cases() {
  Tree util = e2e::SampleTree(true, 1);
  std::string cut = OldLzh().substr(0, OldLzh().size() - 1);
  return {
      {"an unrelated UTIL1.LZH beside UTIL1.ZIP", "UTIL1.ZIP",
       [=](const Area& a) {
         e2e::MakeArchive('Z', a.Path("files/UTIL1.ZIP"), util);
         e2e::MakeArchive('L', a.Path("files/UTIL1.LZH"), {{"OTHER.TXT", e2e::Text(3000, 9)}});
       },
       "UTIL1.ZIP    Tools\r\nUTIL1.LZH    Other tools\r\n", "UTIL1.ZIP    Tools\r\nUTIL1.LZH    Other tools\r\n",
       "UTIL1.ZIP not converted: UTIL1.LZH is there already", true, false, {"UTIL1.ZIP", "UTIL1.LZH"}},
      {"an earlier conversion of UTIL1.ZIP", "UTIL1.ZIP",
       [=](const Area& a) {
         e2e::MakeArchive('Z', a.Path("files/UTIL1.ZIP"), util);
         e2e::MakeArchive('L', a.Path("files/UTIL1.LZH"), util);
       },
       "UTIL1.ZIP    Tools\r\n", "UTIL1.LZH    Tools\r\n", "UTIL1.ZIP already converted into UTIL1.LZH", false,
       false, {"UTIL1.ZIP", "UTIL1.LZH"}},
      {"an old-method LZH, whole", "OLD.LZH", [](const Area& a) { a.Write("files/OLD.LZH", OldLzh()); },
       "OLD.LZH      Old\r\n", "OLD.LZH      Old\r\n", "OLD.LZH        gained ", false, true, {}},
      // Some packers leave out the end mark: every member the headers list came out whole.
      {"an old-method LZH without its end mark", "OLD.LZH", [=](const Area& a) { a.Write("files/OLD.LZH", cut); },
       "OLD.LZH      Old\r\n", "OLD.LZH      Old\r\n", "OLD.LZH        gained ", false, true, {}},
      {"an old-method LZH with a byte after its last member", "OLD.LZH",
       [=](const Area& a) { a.Write("files/OLD.LZH", cut + "x"); }, "OLD.LZH      Old\r\n", "OLD.LZH      Old\r\n",
       "OLD.LZH not repacked: LZH archive without its end mark at offset " + std::to_string(cut.size()) +
           ", kept as found",
       true, false, {"OLD.LZH"}},
      // The unpack gives one README.TXT for two: the repack would lose the first.
      {"an old-method LZH holding README.TXT twice", "OLD.LZH",
       [](const Area& a) {
         a.Write("files/OLD.LZH", e2e::StoredLzh({{"README.TXT", "the first"}, {"TOOL.COM", kOld.at("TOOL.COM")},
                                                  {"README.TXT", "the second one"}}));
       },
       "OLD.LZH      Old\r\n", "OLD.LZH      Old\r\n",
       "OLD.LZH not repacked: the unpack gave no whole README.TXT, kept as found", true, true, {"OLD.LZH"}},
      {"an old-method LZH cut inside a member", "OLD.LZH",
       [](const Area& a) { a.Write("files/OLD.LZH", OldLzh().substr(0, 4500)); }, "OLD.LZH      Old\r\n",
       "OLD.LZH      Old\r\n", "OLD.LZH not repacked: LZH member TOOL.COM runs past the end of the archive, kept as found",
       true, false, {"OLD.LZH"}},
      // A name no DOS search sees is still unpacked, packed and checked: nothing is lost.
      {"an old-method LZH with a member DOS cannot see", "OLD.LZH",
       [](const Area& a) { a.Write("files/OLD.LZH", e2e::StoredLzh({kHidden.begin(), kHidden.end()})); },
       "OLD.LZH      Old\r\n", "OLD.LZH      Old\r\n", "OLD.LZH        lost ", false, true, {}},
  };
}

struct NewNameTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    env = e2e::Install(area, "P " + e2e::DosPath(area.Path("files/FILES.BBS")) + "\r\n");
    env["MORVEL_SCAN_ALL"] = "0";  // what is under the new name is looked at, not scanned
  }
};

TEST_F(NewNameTest, WhatIsThereUnderTheNewNameIsNeverLost) {
  for (const Case& c : Cases()) {
    for (bool single : {false, true}) {
      SCOPED_TRACE(c.name + (single ? ", single-archive mode" : ", the walk"));
      fs::remove_all(area.Path("files"));
      fs::create_directories(area.Path("files"));
      c.make(area);
      area.Write("files/FILES.BBS", c.list);
      std::map<std::string, std::string> before;
      for (auto& name : c.untouched) before[name] = area.Read("files/" + name);

      std::vector<std::string> argv{area.Path("bin/morvel")};
      if (single) argv.push_back(c.upload);
      e2e::Result r = e2e::RunProgram(argv, area.Path("files"), env);
      ASSERT_EQ(r.exitCode, 0) << r.output;
      std::string log = area.Read("files/MORVEL.log");

      for (auto& [name, bytes] : before) EXPECT_EQ(area.Read("files/" + name), bytes) << name;
      EXPECT_EQ(area.Read("files/FILES.BBS"), c.listAfter);
      size_t at = log.find("\r\n" + c.logSays);
      EXPECT_NE(at, std::string::npos) << log;
      EXPECT_EQ(log.find("**** PROBLEM ****") != std::string::npos, c.problem) << log;
      if (c.problem) {
        EXPECT_EQ(log.rfind("**** PROBLEM ****", at), log.find("**** PROBLEM ****")) << "one problem entry";
      }
      // The transcript tells whether the upload was unpacked, and scanned after an unpack
      // that gave every member.
      EXPECT_EQ(r.output.find("Scanning...") != std::string::npos, c.unpacked && !c.problem) << r.output;
      if (!single) {
        EXPECT_EQ(r.output.find("Unpacking...") != std::string::npos, c.unpacked) << r.output;
      }
      if (c.logSays.find("gained") != std::string::npos || c.logSays.find("lost") != std::string::npos) {
        EXPECT_EQ(area.Read("files/OLD.LZH").substr(2, 5), "-lh5-");
        const Tree& packed = c.logSays.find("gained") != std::string::npos ? kOld : kHidden;
        EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/OLD.LZH")) == packed);
      }
      EXPECT_FALSE(area.Exists("files/TEMPMVX"));
    }
  }
}

// A volume of a multi-volume set holds a member cut short: each volume the walk meets is
// kept as found with one line, alone or with the rest of its set, and nothing is made.
TEST_F(NewNameTest, VolumesOfASetAreKeptAsFound) {
  Area made;
  made.Write("BIG.DAT", e2e::Noise(250000, 3));
  made.Write("SMALL.TXT", "the first member, whole");
  e2e::Result arj = e2e::RunProgram({"arj", "a", "-v100K", "-y", "MULTI.ARJ", "SMALL.TXT", "BIG.DAT"}, made.path);
  ASSERT_EQ(arj.exitCode, 0) << arj.output;
  ASSERT_TRUE(made.Exists("MULTI.A02") && !made.Exists("MULTI.A03")) << "three volumes";
  std::string split = e2e::StoredZip({{"PART.TXT", "the last part of a split archive"}});
  split[e2e::EndRecordOffset(split) + 4] = 2;  // this disk: the third
  split[e2e::EndRecordOffset(split) + 6] = 2;  // the directory's disk
  const std::vector<std::vector<std::string>> areas = {{"MULTI.ARJ"}, {"MULTI.ARJ", "MULTI.A01", "MULTI.A02"}, {"SPLIT.ZIP"}};
  for (const auto& uploads : areas) {
    SCOPED_TRACE(uploads.size());
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
    std::string list;
    for (auto& name : uploads) {
      area.Write("files/" + name, name == "SPLIT.ZIP" ? split : made.Read(name));
      list += name + "    Part\r\n";
    }
    area.Write("files/FILES.BBS", list);
    e2e::Result r = e2e::RunProgram({area.Path("bin/morvel")}, area.Path("files"), env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string log = area.Read("files/MORVEL.log");
    for (size_t i = 0; i < uploads.size(); ++i) {
      std::string number = uploads[i] == "SPLIT.ZIP" ? "3" : std::to_string(i + 1);
      EXPECT_NE(log.find("\r\n" + uploads[i] + " is volume " + number + " of a set: kept as found\r\n"), std::string::npos)
          << log;
      EXPECT_EQ(area.Read("files/" + uploads[i]), uploads[i] == "SPLIT.ZIP" ? split : made.Read(uploads[i]));
    }
    EXPECT_EQ(log.find("**** PROBLEM ****"), std::string::npos) << log;
    EXPECT_FALSE(area.Exists("files/MULTI.LZH") || area.Exists("files/SPLIT.LZH"));
    EXPECT_EQ(area.Read("files/FILES.BBS"), list);
    EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  }
}

// Headers of other LHA programs and names the unpack changes (a root or volume, "..", a
// comment after a NUL, control characters): the old LZH is repacked under its own name
// with every member, each under the name the unpack gave it.
TEST_F(NewNameTest, OldLzhOfOtherPackersIsRepackedWhole) {
  const std::string text = kOld.at("README.TXT"), tool = kOld.at("TOOL.COM");
  std::string whole = e2e::StoredLzh({{"README.TXT", text}, {"TOOL.COM", tool}});
  struct Lzh {
    std::string label, bytes;
    Tree unpacked;
  };
  const Lzh cases[] = {
      {"level-3 headers", e2e::StoredLzhLevel3({{"DOCS/README.TXT", text}, {"TOOL.COM", tool}}),
       {{"DOCS/README.TXT", text}, {"TOOL.COM", tool}}},
      {"a root and a volume", e2e::StoredLzh({{"/Mounted Volume/DOCS/README.TXT", text}, {"\\TOOL.COM", tool}}),
       {{"MOUNTED VOLUME/DOCS/README.TXT", text}, {"TOOL.COM", tool}}},
      {"\"..\" parts", e2e::StoredLzh({{"../README.TXT", text}, {"SUB\\..\\..\\BIN\\TOOL.COM", tool}}),
       {{"README.TXT", text}, {"BIN/TOOL.COM", tool}}},
      {"a comment after a NUL", e2e::StoredLzh({{std::string("README.TXT\0A comment on the file.", 33), text}}),
       {{"README.TXT", text}}},
      {"control characters", e2e::StoredLzh({{"READ\x1b]2;ME\a.TXT", text}}), {{"READ_]2;ME_.TXT", text}}},
      {"no end mark", whole.substr(0, whole.size() - 1), kOld},
  };
  for (const Lzh& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
    area.Write("files/OLD.LZH", c.bytes);
    area.Write("files/FILES.BBS", "OLD.LZH      Old\r\n");
    e2e::Result r = e2e::RunProgram({area.Path("bin/morvel"), "OLD.LZH"}, area.Path("files"), env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string log = area.Read("files/MORVEL.log");
    EXPECT_EQ(log.find("**** PROBLEM ****"), std::string::npos) << log;
    EXPECT_EQ(area.Read("files/OLD.LZH").substr(2, 5), "-lh5-") << log;
    EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/OLD.LZH")) == c.unpacked);  // names in upper case
    EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  }
}

}  // namespace
