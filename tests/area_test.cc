// What a run leaves alone on a live board: the area's own files beyond the archive in hand
// keep their attributes, wherever the run was started from; an upload under the name of a
// file Morvel writes for its work is never written over or deleted; no program of the
// area ever runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

struct AreaTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    fs::create_directories(area.Path("bin"));
    fs::create_directories(area.Path("files"));
    fs::create_directories(area.Path("outside"));
    fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    env["MORVEL_SCAN_DB"] = area.Path("EICAR.NDB");
  }
  void Config(const std::string& text) { area.Write("bin/MORVEL.MVX", text); }
  std::string Dos(const std::string& name) { return e2e::DosPath(area.Path(name)); }
  e2e::Result Morvel(const std::string& cwd, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{area.Path("bin/morvel")};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path(cwd), env);
  }
  std::string Log() { return area.Read("files/MORVEL.log"); }
  void MakeReadOnly(const std::string& name) {
    fs::permissions(area.Path(name), fs::perms::owner_write | fs::perms::group_write |
                                         fs::perms::others_write, fs::perm_options::remove);
  }
  bool ReadOnly(const std::string& name) {
    return (fs::status(area.Path(name)).permissions() & fs::perms::owner_write) == fs::perms::none;
  }
};

// A read-only file beside the uploads, one in a subdirectory and one reached through a
// directory link to another tree keep their bit: the attribute step reaches the work
// directory only, for a walk of the area and for one archive named from its parent.
TEST_F(AreaTest, AttributeStepReachesTheWorkDirectoryOnly) {
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), tree);
  area.Write("files/FILES.BBS", "DATA.ZIP  Data\r\n");
  area.Write("files/SUB/NOTE.TXT", "note");
  area.Write("outside/FAR.TXT", "far");
  fs::create_directory_symlink(area.Path("outside"), area.Path("files/LINKED"));
  const char* kept[] = {"files/FILES.BBS", "files/SUB/NOTE.TXT", "outside/FAR.TXT"};
  for (const char* name : kept) MakeReadOnly(name);
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
  } cases[] = {
      {"files", {}},
      {"", {e2e::DosPath(area.Path("files/DATA.ZIP"))}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "walk" : "single archive");
    e2e::Result r = Morvel(c.cwd, c.args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/DATA.LZH")) == tree) << Log();
    for (const char* name : kept) EXPECT_TRUE(ReadOnly(name)) << name;
    fs::remove(area.Path("files/DATA.LZH"));
    fs::remove(area.Path("files/MORVEL.log"));
  }
}

// Morvel writes arc.bat, arcscan.bat and banniere beside the uploads and arcmvx.bat and
// Gorvalin.bat in the work directory. An upload of such a name in the area stops the run
// before anything is treated, and says which file is in the way; one inside an archive
// keeps that archive as found, and the walk goes on. What a run that was killed left under
// those names, in the form Morvel gives them, is written over as before.
TEST_F(AreaTest, UploadsUnderTheNamesOfMorvelsOwnFilesAreKept) {
  area.Write("HDR.TXT", "Our board\r\n");
  Config("H " + Dos("HDR.TXT") + "\r\nO rem\r\n");
  const std::string upload = "rem an upload\r\n";
  const std::string leftOver = "@echo off > nul\r\nCTTY NUL\r\nlha /n m X Y  > nul\r\n";
  struct Case {
    std::string file;    // in the area, or a member of DATA.<kind> when `kind` is given
    std::string text;
    char kind;           // 0: the file lies beside the uploads
    std::string target;  // what the run converts into
    std::string inTheWay;  // the name the run reports; "" when it converts as usual
  } cases[] = {
      {"ARC.BAT", upload, 0, "L", "ARC.BAT"},
      {"arcscan.bat", upload, 0, "L", "ARCSCAN.BAT"},
      {"BANNIERE", upload, 0, "K", "BANNIERE"},
      {"ARCMVX.BAT", upload, 0, "L", "ARCMVX.BAT"},
      {"GORVALIN.BAT", upload, 0, "L", "GORVALIN.BAT"},
      {"arc.bat", leftOver + "Ctty CON\r\n", 0, "L", ""},
      {"arcscan.bat", leftOver + "CTTY CON\r\n", 0, "L", ""},
      {"banniere", "@" + Dos("HDR.TXT") + "\r\n", 0, "K", ""},
      {"GORVALIN.BAT", upload, 'Z', "L", "GORVALIN.BAT"},
      {"ARC.BAT", upload, 'Z', "L", "ARC.BAT"},
      {"arcmvx.bat", upload, 'L', "Z", "ARCMVX.BAT"},
      {"banniere", upload, 'J', "K", "BANNIERE"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file + (c.kind ? std::string(" in an archive of kind ") + c.kind : " in the area"));
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
    Tree data = e2e::SampleTree(false, 5), next = e2e::SampleTree(false, 6);
    std::string archive = c.kind ? "DATA." + e2e::Extension(c.kind) : "DATA.ZIP";
    if (c.kind) data[c.file] = c.text;
    else area.Write("files/" + c.file, c.text);
    e2e::MakeArchive(c.kind ? c.kind : 'Z', area.Path("files/" + archive), data);
    e2e::MakeArchive('A', area.Path("files/NEXT.ARC"), next);
    std::string asFound = area.Read("files/" + archive);
    e2e::Result r = Morvel("files", {c.target});
    // A run that treated nothing says so by its exit code, for a scheduled job.
    ASSERT_EQ(r.exitCode, !c.kind && !c.inTheWay.empty() ? 11 : 0) << r.output;
    std::string made = "DATA." + e2e::Extension(c.target[0]);
    if (c.inTheWay.empty()) {
      EXPECT_TRUE(e2e::ReadArchive(c.target[0], area.Path("files/" + made)) == data) << Log();
      EXPECT_FALSE(area.Exists("files/" + c.file));
      continue;
    }
    EXPECT_EQ(area.Read("files/" + archive), asFound);
    EXPECT_FALSE(area.Exists("files/" + made)) << Log();
    EXPECT_FALSE(area.Exists("files/TEMPMVX"));
    if (c.kind) {
      std::string text = archive + " holds " + c.inTheWay + ", the name of a file of Morvel's: kept as found";
      EXPECT_NE(Log().find(text + "\r\n"), std::string::npos) << Log();
      EXPECT_NE(r.output.find(text + "\n"), std::string::npos) << r.output;
      EXPECT_TRUE(e2e::ReadArchive(c.target[0], area.Path("files/NEXT." + e2e::Extension(c.target[0]))) == next);
      continue;
    }
    EXPECT_EQ(area.Read("files/" + c.file), c.text);
    EXPECT_NE(Log().find("D:\\" + c.inTheWay + " is not Morvel's, but Morvel writes a "
                         "file of that name while it works. Nothing was treated;"),
              std::string::npos) << Log();
    EXPECT_NE(r.output.find(c.inTheWay + " is in the way: nothing treated\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Treating"), std::string::npos);
  }
}

// A run stopped by a virus alarm leaves its scan's batch file beside the uploads. Once the
// operator has removed the work directory, the next run erases it before the walk lists
// the area, so the walk never meets it gone (a problem entry for a file of Morvel's own).
TEST_F(AreaTest, ABatchFileLeftByAStoppedRunIsGoneBeforeTheWalk) {
  area.Write("files/arcscan.bat", "@echo off > nul\r\nCTTY NUL\r\nSCAN.EXE  D:\\TEMPMVX\\*.* /A\r\nCTTY CON\r\n");
  Tree data = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/ABC.ZIP"), data);
  e2e::Result r = Morvel("files", {"L"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/ABC.LZH")) == data) << Log();
  EXPECT_FALSE(area.Exists("files/arcscan.bat"));
  EXPECT_EQ(Log().find("PROBLEM"), std::string::npos) << Log();
}

// An upload named like the work directory, where the run would make it, is in the way
// as a file of Morvel's name is: nothing is treated and the upload is kept.
TEST_F(AreaTest, AnUploadNamedLikeTheWorkDirectoryIsKept) {
  const std::string upload = "an upload without an extension";
  area.Write("files/TEMPMVX", upload);
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false));
  std::string asFound = area.Read("files/DATA.ZIP");
  e2e::Result r = Morvel("files");
  ASSERT_EQ(r.exitCode, 11) << r.output;
  EXPECT_EQ(area.Read("files/TEMPMVX"), upload);
  EXPECT_EQ(area.Read("files/DATA.ZIP"), asFound);
  EXPECT_FALSE(area.Exists("files/DATA.LZH"));
  EXPECT_NE(Log().find("D:\\TEMPMVX is not Morvel's, but Morvel writes a file of that "
                       "name while it works. Nothing was treated;"),
            std::string::npos) << Log();
  EXPECT_NE(r.output.find("TEMPMVX is in the way: nothing treated\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Treating"), std::string::npos);
}

// The file list is rewritten through ARCPATCH.mvx beside it. An upload of that name is
// neither written over nor renamed onto the list: the list stays as it was, the log says
// why, and the archives are converted as ever.
TEST_F(AreaTest, AnUploadNamedLikeThePatchFileIsKept) {
  Config("P " + Dos("files/FILES.BBS") + "\r\n");
  const std::string upload = "an upload under the name of the patch file", list = "DATA.ZIP  Data\r\n";
  area.Write("files/ARCPATCH.MVX", upload);
  area.Write("files/FILES.BBS", list);
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), tree);
  e2e::Result r = Morvel("files");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("files/ARCPATCH.MVX"), upload);
  EXPECT_EQ(area.Read("files/FILES.BBS"), list);
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/DATA.LZH")) == tree) << Log();
  EXPECT_NE(Log().find(Dos("files") + "\\ARCPATCH.mvx is in the way: Morvel writes a file of that "
                       "name to rewrite " + Dos("files/FILES.BBS") + ", which is left as it was\r\n"),
            std::string::npos) << Log();
}

// A program or batch file of the area, beside the uploads or unpacked in the work
// directory, never runs: the temp commands and the virus action find the installed
// programs, then the host's, and one of the area is refused as missing however it is
// named. Each such batch file here would write outside the area.
TEST_F(AreaTest, ProgramsOfTheAreaNeverRun) {
  const std::string hijack = "@echo hacked > " + Dos("outside/HACKED.TXT") + "\r\n";
  const std::string bad = "Bad command or file name";
  struct Case {
    std::string config;
    std::string member;  // a batch file inside the upload
    std::string beside;  // a batch file beside the uploads
    bool infected;
    Tree added;  // what the temp commands add to the new archive
  } cases[] = {
      {"O touch DONE.TXT", "TOUCH.BAT", "", false, {{"DONE.TXT", ""}}},
      {"O mvxtool", "MVXTOOL.BAT", "", false, {}},
      {"O " + Dos("files/MVXTOOL.BAT"), "", "MVXTOOL.BAT", false, {}},
      {"K mvxwarn", "", "MVXWARN.BAT", true, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.config);
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
    Config(c.config + "\r\n");
    Tree data = c.infected ? Tree{{"GAME.COM", e2e::Eicar()}} : e2e::SampleTree(false, 7);
    if (!c.member.empty()) data[c.member] = hijack;
    if (!c.beside.empty()) area.Write("files/" + c.beside, hijack);
    e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), data);
    e2e::Result r = Morvel("files");
    EXPECT_FALSE(area.Exists("outside/HACKED.TXT"));
    EXPECT_EQ(r.output.find(bad) != std::string::npos, c.added.empty()) << r.output;
    if (c.infected) {
      EXPECT_EQ(r.exitCode, 154) << r.output;
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Tree made = data;
    made.insert(c.added.begin(), c.added.end());
    EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/DATA.LZH")) == made) << Log();
  }
}

}  // namespace
