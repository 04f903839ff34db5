// Hostile uploads in one walk: members that lead outside the work directory, links,
// devices and FIFOs, names with control characters, one name twice, deep nesting, absurd
// sizes, and truncated and bit-flipped archives of every kind. Nothing is written outside
// the work directory, no link or special file appears in the area, every upload as found
// is kept byte for byte, the walk goes on to the last upload, and the run ends normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "codecs/member.h"
#include "ground/kinds.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

using e2e::Extension;
using e2e::ZipMember;

TEST(HostileTest, UploadsThatAttackTheWorkDirectory) {
  Area area;
  fs::create_directories(area.Path("files"));
  fs::create_directories(area.Path("outside"));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  std::string outside = area.Path("outside");
  std::string deep, tooDeep;
  for (int i = 0; i < 60; ++i) deep += "DEEPDIR/";
  for (int i = 0; i < 700; ++i) tooDeep += "DEEPDIR/";  // longer than a host path may be

  std::map<std::string, std::string> uploads = {
      {"DOTDOT.ZIP", e2e::StoredZip({{"../EVIL1.TXT", "up"}, {"..\\..\\EVIL2.TXT", "up two"},
                              {"A/../../EVIL3.TXT", "up three"}, {outside + "/ABS.TXT", "abs"},
                              {"OK.TXT", "fine"}})},
      {"LINKS.ZIP", e2e::StoredZip({{"LINK", outside, e2e::kUnixLink | 0777},
                             {"LINK/THROUGH.TXT", "through the link", e2e::kUnixRegular | 0644},
                             {"UP", "../../..", e2e::kUnixLink | 0777},
                             {"UP/outside/UP.TXT", "up the link", e2e::kUnixRegular | 0644},
                             {"OK.TXT", "fine", e2e::kUnixRegular | 0644}})},
      {"SPECIAL.ZIP", e2e::StoredZip({{"FIFO", "", e2e::kUnixFifo | 0644},
                               {"TTY", std::string("\x04\x00\x00\x00", 4), e2e::kUnixCharDevice | 0644},
                               {"DISK", std::string("\x08\x00\x00\x00", 4), e2e::kUnixBlockDevice | 0644},
                               {"SOCK", "", e2e::kUnixSocket | 0644},
                               {"OK.TXT", "fine", e2e::kUnixRegular | 0644}})},
      {"CONTROL.ZIP", e2e::StoredZip({{"BELL\x07.TXT", "ring"}, {"ESC\x1b[2J.TXT", "clear"},
                               {"NEW\nLINE.TXT", "line"}, {"TAB\t.TXT", "tab"},
                               {std::string("NUL\0X.TXT", 9), "nul"}, {"OK.TXT", "fine"}})},
      {"TWICE.ZIP", e2e::StoredZip({{"SAME.TXT", "first"}, {"SAME.TXT", "second"}, {"same.txt", "third"},
                             {"DIR/F.TXT", "file"}, {"DIR", "a file where a directory is"}})},
      {"DEEP.ZIP", e2e::StoredZip({{deep + "F.TXT", "deep down"}})},
      {"TOODEEP.ZIP", e2e::StoredZip({{tooDeep + "F.TXT", "too deep"}, {"OK.TXT", "fine"}})},
      {"HUGE.ZIP", e2e::StoredZip({{"HUGE.DAT", "tiny", 0, 0xFFFFFFF0u}, {"OK.TXT", "fine"}})},
      {"DOTLZH.LZH", e2e::StoredLzh({{"..\\EVIL4.TXT", "up"}, {"../EVIL5.TXT", "up"},
                              {outside + "/ABS2.TXT", "abs"}, {"LINK|" + outside, ""},
                              {"LINK/THROUGH2.TXT", "through"}, {"OK.TXT", "fine"}})},
  };
  // Truncated and bit-flipped archives of every kind, made from one real archive each.
  Area scratch;
  for (char kind : std::string("ZJLOAKQ")) {
    std::string ext = Extension(kind);
    e2e::MakeArchive(kind, scratch.Path("MADE." + ext), e2e::SampleTree(morvel::FindKind(kind)->holdsDirectories, kind));
    std::string good = scratch.Read("MADE." + ext);
    uploads[std::string("CUT") + kind + "." + ext] = good.substr(0, good.size() / 2);
    uploads[std::string("CUTHEAD") + kind + "." + ext] = good.substr(0, 40);
    for (size_t at : {size_t{7}, size_t{30}, good.size() / 3, good.size() - 30}) {
      std::string flipped = good;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
      uploads[std::string("F") + std::to_string(at % 1000) + kind + "." + ext] = flipped;
    }
  }
  for (auto& [name, data] : uploads) area.Write("files/" + name, data);
  Tree last = e2e::SampleTree(true, 77);
  e2e::MakeArchive('Z', area.Path("files/ZZLAST.ZIP"), last);
  uploads["ZZLAST.ZIP"] = area.Read("files/ZZLAST.ZIP");

  e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"),
                                  {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string log = area.Read("files/MORVEL.log");
  // An LZH of an old method is packed again under its own name; every other upload stays.
  for (auto& [name, data] : uploads)
    if (name != "DOTLZH.LZH") {
      EXPECT_EQ(area.Read("files/" + name), data) << name << " changed";
    }
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/ZZLAST.LZH")) == last) << log;
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(area.Exists("files/TEMPMVX")) << log;
  // Outside the file area only what the test made itself.
  std::set<std::string> top;
  for (auto& entry : fs::directory_iterator(area.path)) top.insert(entry.path().filename());
  for (auto& name : top)
    EXPECT_TRUE(name == "files" || name == "outside" || name == "EICAR.NDB") << name;
  EXPECT_FALSE(fs::exists(fs::path(area.path).parent_path() / "EVIL2.TXT"));
  for (auto& entry : fs::recursive_directory_iterator(area.Path("files"))) {
    auto st = fs::symlink_status(entry.path());
    EXPECT_TRUE(fs::is_regular_file(st) || fs::is_directory(st)) << entry.path() << " is no plain file";
  }
  // What was converted holds plain names inside the archive only.
  for (const char* name : {"DOTDOT", "LINKS", "SPECIAL", "CONTROL", "TWICE", "DEEP", "DOTLZH"}) {
    SCOPED_TRACE(name);
    std::string made = std::string("files/") + name + ".LZH";
    if (std::string(name) == "DOTLZH" && area.Read(made) == uploads["DOTLZH.LZH"]) continue;
    if (!area.Exists(made)) {
      EXPECT_NE(log.find(std::string(name) + ".ZIP could not be unpacked"), std::string::npos) << log;
      continue;
    }
    Tree back = e2e::ReadArchive('L', area.Path(made));
    for (auto& [member, data] : back) {
      EXPECT_EQ(member.find(".."), std::string::npos) << member;
      EXPECT_NE(member[0], '/') << member;
    }
  }
  EXPECT_EQ(e2e::ReadArchive('L', area.Path("files/DEEP.LZH")), (Tree{{deep + "F.TXT", "deep down"}}));
}

}  // namespace

namespace {

// Uploads that expand far beyond their size (limits lowered through the settings to keep
// the bombs small): each is abandoned and kept as found with the reason in the log, the run
// goes on. Both are unpacked by host programs watched as they write (unzip; arc, or unar).
TEST(HostileTest, AnArchiveThatExpandsBeyondTheRatioIsAbandoned) {
  Area area;
  fs::create_directories(area.Path("files"));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  Tree bomb = {{"ZEROS.DAT", std::string(4 << 20, '\0')}, {"README.TXT", "hello"}};
  std::map<std::string, std::string> asFound;
  for (char kind : std::string("ZA")) {
    std::string name = std::string("BOMB") + kind + "." + Extension(kind);
    e2e::MakeArchive(kind, area.Path("files/" + name), bomb);
    asFound[name] = area.Read("files/" + name);
    ASSERT_LT(asFound[name].size(), (4u << 20) / 20) << name << " does not shrink enough for the test";
  }
  Tree good = e2e::SampleTree(true);
  e2e::MakeArchive('Z', area.Path("files/GOOD.ZIP"), good);
  e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"),
                                  {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")},
                                   {"MORVEL_MAX_RATIO", "20"},
                                   {"MORVEL_RATIO_FLOOR", "1M"}});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string log = area.Read("files/MORVEL.log");
  for (auto& [name, data] : asFound) {
    EXPECT_EQ(area.Read("files/" + name), data) << name;
    EXPECT_NE(log.find(name + " could not be unpacked (archiver exit code 9: abandoned, it expands beyond the "
                              "allowed ratio), kept as found\r\n"),
              std::string::npos) << log;
    EXPECT_FALSE(area.Exists("files/" + name.substr(0, name.size() - 3) + "LZH")) << name;
  }
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/GOOD.LZH")) == good) << log;
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
}

}  // namespace

namespace {

// An LZH file member whose name leads nowhere once made safe ("..", "\") cannot be
// unpacked by lhasa, nor then by our decoder: the upload is kept as found, never converted
// without that member's bytes.
TEST(HostileTest, AnLzhFileThatLeadsNowhereKeepsItsArchiveAsFound) {
  Area area;
  fs::create_directories(area.Path("files"));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  const std::map<std::string, std::string> uploads = {
      {"DOTDOT.LZH", e2e::StoredLzh({{"..", "the bytes of a member named .."}, {"OK.TXT", "fine"}})},
      {"ROOT.LZH", e2e::StoredLzh({{"OK.TXT", "fine"}, {"\\", "the bytes of a member named \\"}})},
  };
  for (auto& [name, data] : uploads) area.Write("files/" + name, data);
  e2e::Result r = e2e::RunProgram({e2e::Morvel(), "Z"}, area.Path("files"),
                                  {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string log = area.Read("files/MORVEL.log");
  for (auto& [name, data] : uploads) {
    EXPECT_EQ(area.Read("files/" + name), data) << name;
    EXPECT_FALSE(area.Exists("files/" + name.substr(0, name.size() - 3) + "ZIP")) << name;
    EXPECT_NE(log.find(name + " could not be unpacked"), std::string::npos) << log;
  }
}

}  // namespace

namespace {

// A percent sign is a valid character of a DOS name, and the LZH and SQZ archivers run
// through batch files that name the archive: "%0.SQZ" must not become the batch file's
// own name (and so another upload, ARCMVX.SQZ), nor "%PATH%" the host's search path.
TEST(HostileTest, PercentSignsInUploadNamesStayInTheName) {
  for (char target : std::string("LQ")) {
    SCOPED_TRACE(std::string("into ") + target);
    Area area;
    fs::create_directories(area.Path("files"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    std::map<std::string, Tree> trees = {{"%0.SQZ", {{"MINE.TXT", "the upload's own"}}},
                                         {"ARCMVX.SQZ", {{"OTHER.TXT", "another upload"}}},
                                         {"%PATH%.ZIP", e2e::SampleTree(true, 3)},
                                         {"%HOME%.LZH", {{"OLD.TXT", "stored by an old archiver"}}}};
    for (auto& [name, tree] : trees) {
      if (name == "%HOME%.LZH") area.Write("files/" + name, e2e::StoredLzh({{"OLD.TXT", tree["OLD.TXT"]}}));
      else e2e::MakeArchive(name.back() == 'Z' ? 'Q' : 'Z', area.Path("files/" + name), tree);
    }
    e2e::Result r = e2e::RunProgram({e2e::Morvel(), std::string(1, target)}, area.Path("files"),
                                    {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string log = area.Read("files/MORVEL.log");
    for (auto& [name, tree] : trees) {
      if (name.substr(name.size() - 3) == Extension(target) && name != "%HOME%.LZH") continue;
      std::string made = name.substr(0, name.size() - 3) + Extension(target);
      EXPECT_TRUE(e2e::ReadArchive(target, area.Path("files/" + made)) == tree) << made << "\n" << log;
    }
  }
}

}  // namespace

namespace {

// "-.ZIP" is a valid DOS name. Packed into SQZ, whose archiver is given the bare name in
// the directory treated, it must not be taken for a switch: the archiver would then pack
// and remove every file of the area.
TEST(HostileTest, AnUploadNamedLikeASwitchIsPackedUnderItsName) {
  Area area;
  fs::create_directories(area.Path("files"));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  Tree dash = e2e::SampleTree(true, 4), next = e2e::SampleTree(false, 5);
  e2e::MakeArchive('Z', area.Path("files/-.ZIP"), dash);
  e2e::MakeArchive('Z', area.Path("files/NEXT.ZIP"), next);
  area.Write("files/NOTE.TXT", "the operator's note");
  area.Write("files/SUB/KEEP.TXT", "in a directory of the area");
  std::map<std::string, std::string> asFound;
  for (const char* name : {"-.ZIP", "NEXT.ZIP", "NOTE.TXT", "SUB/KEEP.TXT"})
    asFound[name] = area.Read(std::string("files/") + name);
  e2e::Result r = e2e::RunProgram({e2e::Morvel(), "Q"}, area.Path("files"),
                                  {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (auto& [name, data] : asFound) EXPECT_EQ(area.Read("files/" + name), data) << name;
  EXPECT_TRUE(e2e::ReadArchive('Q', area.Path("files/-.SQZ")) == dash) << area.Read("files/MORVEL.log");
  EXPECT_TRUE(e2e::ReadArchive('Q', area.Path("files/NEXT.SQZ")) == next);
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
}

}  // namespace
