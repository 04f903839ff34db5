// Real conversions as the operator runs them: the project's interpreter, the stand-ins
// over the real archivers, ClamAV with a one-line database, real archives made by the
// real tools, every result read back by an independent reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ground/kinds.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

const char kKinds[] = "ZJLOAKQ";

using e2e::Extension;

struct ConvertTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    area.Write("scan/EICAR.NDB", e2e::EicarDatabase());
    env["MORVEL_SCAN_DB"] = area.Path("scan/EICAR.NDB");
    fs::create_directories(area.Path("files"));
  }
  e2e::Result Morvel(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{e2e::Morvel()};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path("files"), env);
  }
  std::string Log() { return area.Read("files/MORVEL.log"); }
};

TEST_F(ConvertTest, WalkConvertsEveryKindIntoLzh) {
  std::map<std::string, Tree> made;
  for (char kind : std::string(kKinds)) {
    if (kind == 'L') continue;
    std::string name = std::string("UP") + kind + "." + Extension(kind);
    made[name] = e2e::SampleTree(morvel::FindKind(kind)->holdsDirectories, static_cast<unsigned>(kind));
    e2e::MakeArchive(kind, area.Path("files/" + name), made[name]);
  }
  std::map<std::string, std::string> before;
  for (auto& [name, tree] : made) before[name] = area.Read("files/" + name);

  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (auto& [name, tree] : made) {
    std::string lzh = name.substr(0, name.size() - 3) + "LZH";
    ASSERT_TRUE(area.Exists("files/" + lzh)) << lzh << "\n" << r.output << Log();
    EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/" + lzh)) == tree) << e2e::Describe(e2e::ReadArchive('L', area.Path("files/" + lzh))) << lzh;
    EXPECT_EQ(area.Read("files/" + name), before[name]) << "the archive as found stays";
    EXPECT_NE(Log().find(name), std::string::npos) << Log();
  }
  EXPECT_NE(Log().find("  6 files processed.\r\n"), std::string::npos) << Log();
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  EXPECT_NE(r.output.find("Treating UPZ.ZIP      "), std::string::npos);
  EXPECT_NE(r.output.find("No Virus Found\n"), std::string::npos);
  // The archives made by the walk are of the target kind: a second run scans them and
  // leaves them as they are, and finds each original converted already: nothing is
  // packed again. Told not to scan what it does not repack, it unpacks nothing at all.
  std::map<std::string, std::string> lzhs;
  for (auto& [name, tree] : made) lzhs[name] = area.Read("files/" + name.substr(0, name.size() - 3) + "LZH");
  r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string log = Log();
  EXPECT_EQ(log.rfind("  6 files processed."), log.find("  6 files processed."));
  EXPECT_NE(log.find("\r\nUPZ.ZIP already converted into UPZ.LZH\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("UPQ.SQZ already converted into UPQ.LZH"), std::string::npos) << log;
  size_t scans = 0;
  for (size_t at = r.output.find("No Virus Found\n"); at != std::string::npos; at = r.output.find("No Virus Found\n", at + 1))
    ++scans;
  EXPECT_EQ(scans, 6u) << r.output;
  for (auto& [name, bytes] : lzhs) EXPECT_EQ(area.Read("files/" + name.substr(0, name.size() - 3) + "LZH"), bytes);
  EXPECT_EQ(log.find("UPZ.LZH      "), std::string::npos);
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  env["MORVEL_SCAN_ALL"] = "0";
  r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("Unpacking..."), std::string::npos) << r.output;
}

TEST_F(ConvertTest, SingleArchiveIntoEveryTarget) {
  for (char from : std::string(kKinds)) {
    for (char to : std::string(kKinds)) {
      SCOPED_TRACE(std::string("from ") + from + " to " + to);
      bool dirs = morvel::FindKind(from)->holdsDirectories && morvel::FindKind(to)->holdsDirectories;
      Tree tree = e2e::SampleTree(dirs, static_cast<unsigned>(from * 7 + to));
      std::string name = std::string("DATA.") + Extension(from);
      e2e::MakeArchive(from, area.Path("files/" + name), tree);
      e2e::Result r = Morvel({name, std::string(1, to)});
      ASSERT_EQ(r.exitCode, 0) << r.output;
      std::string made = "files/DATA." + Extension(to);
      ASSERT_TRUE(area.Exists(made)) << r.output << Log();
      EXPECT_TRUE(e2e::ReadArchive(to, area.Path(made)) == tree) << e2e::Describe(e2e::ReadArchive(to, area.Path(made)));
      EXPECT_FALSE(area.Exists("files/TEMPMVX"));
      fs::remove(area.Path("files/" + name));
      fs::remove(area.Path(made));
    }
  }
}

TEST_F(ConvertTest, OnlyNamesDosCanSeeAreTreated) {
  Tree tree = e2e::SampleTree(false);
  for (auto name : {"data.zip", "my upload.zip", "toolongname.zip", "a.b.zip"})
    e2e::MakeArchive('Z', area.Path(std::string("files/") + name), tree);
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Treating DATA.ZIP       1/  1"), std::string::npos) << r.output;
  EXPECT_TRUE(area.Exists("files/DATA.LZH"));
  for (auto name : {"my upload.lzh", "MY UPLOAD.LZH", "TOOLONGN.LZH", "toolongname.lzh", "A.B.LZH"})
    EXPECT_FALSE(area.Exists(std::string("files/") + name)) << name;
  EXPECT_EQ(area.List("files").size(), 6u);  // the four uploads, the new archive, the log
}

TEST_F(ConvertTest, AnotherSqzUnderTheNewNameIsNotAddedTo) {
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false, 1));
  e2e::MakeArchive('Q', area.Path("files/DATA.SQZ"), e2e::SampleTree(false, 2));
  std::string other = area.Read("files/DATA.SQZ");
  env["MORVEL_SCAN_ALL"] = "0";  // the SQZ as found is not unpacked either
  e2e::Result r = Morvel({"Q"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("files/DATA.SQZ"), other);
  // The same names and sizes, but other bytes (both kinds keep CRC-32): another upload.
  EXPECT_NE(Log().find("DATA.ZIP not converted: DATA.SQZ is there already\r\n"), std::string::npos) << Log();
  EXPECT_EQ(r.output.find("Unpacking..."), std::string::npos) << r.output;
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
}

TEST_F(ConvertTest, UploadsNamedLikeTheArchiversNeverRun) {
  Tree tree = e2e::SampleTree(false);
  tree["ZOO.BAT"] = "del *.*\r\n";  // inside the upload: the ZOO packer runs in the work directory
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), tree);
  for (auto name : {"PKUNZIP.BAT", "SCAN.BAT", "ARJ.BAT"}) area.Write(std::string("files/") + name, "del *.*\r\n");
  e2e::Result r = Morvel({"DATA.ZIP", "O"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(area.Exists("files/DATA.ZIP"));
  for (auto name : {"PKUNZIP.BAT", "SCAN.BAT", "ARJ.BAT"}) EXPECT_TRUE(area.Exists(std::string("files/") + name));
  ASSERT_TRUE(area.Exists("files/DATA.ZOO")) << Log();
  EXPECT_TRUE(e2e::ReadArchive('O', area.Path("files/DATA.ZOO")) == tree);
}

TEST_F(ConvertTest, OldStoredLzhIsPackedAgain) {
  Tree tree = {{"README.TXT", e2e::Text(4000)}, {"TOOL.COM", e2e::Noise(900)}};
  area.Write("files/OLD.LZH", e2e::StoredLzh({{"README.TXT", tree["README.TXT"]},
                                              {"TOOL.COM", tree["TOOL.COM"]}}));
  ASSERT_TRUE(e2e::ReadArchive('L', area.Path("files/OLD.LZH")) == tree);
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string made = area.Read("files/OLD.LZH");
  EXPECT_EQ(made.substr(2, 5), "-lh5-");
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/OLD.LZH")) == tree);
  EXPECT_NE(Log().find("OLD.LZH        gained "), std::string::npos) << Log();
  // Now of method level 5, the archive is only scanned by the next walk, or with the
  // configuration key R left alone.
  r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("No Virus Found"), std::string::npos) << r.output;
  EXPECT_EQ(area.Read("files/OLD.LZH"), made);
  area.Write("MORVEL.MVX", "R\r\n");
  fs::create_symlink(e2e::Morvel(), area.Path("morvel"));
  r = e2e::RunProgram({area.Path("morvel")}, area.Path("files"), env);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("Unpacking..."), std::string::npos) << r.output;
  EXPECT_EQ(area.Read("files/OLD.LZH"), made);
}

TEST_F(ConvertTest, DirectoriesThatTheTargetCannotHoldKeepTheArchiveAsFound) {
  Tree tree = e2e::SampleTree(true);
  e2e::MakeArchive('Z', area.Path("files/TREE.ZIP"), tree);
  e2e::Result r = Morvel({"TREE.ZIP", "A"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(area.Exists("files/TREE.ARC"));
  EXPECT_NE(Log().find("TREE.ARC Could not be created for some reason "), std::string::npos) << Log();
  EXPECT_TRUE(e2e::ReadArchive('Z', area.Path("files/TREE.ZIP")) == tree) << e2e::Describe(e2e::ReadArchive('Z', area.Path("files/TREE.ZIP")));
}

TEST_F(ConvertTest, VirusStopsTheRun) {
  e2e::MakeArchive('Z', area.Path("files/AAA.ZIP"), e2e::SampleTree(false, 3));
  Tree infected = {{"GAME.COM", e2e::Eicar()}, {"README.TXT", "play me"}};
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), infected);
  e2e::MakeArchive('Z', area.Path("files/ZZZ.ZIP"), e2e::SampleTree(false, 4));
  std::string original = area.Read("files/DATA.ZIP");
  env["MORVEL_SPEAKER_LOG"] = area.Path("speaker.log");
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 154);
  EXPECT_EQ(area.Read("files/DATA.ZIP"), original);
  EXPECT_TRUE(area.Exists("files/AAA.LZH"));
  EXPECT_FALSE(area.Exists("files/DATA.LZH"));
  EXPECT_FALSE(area.Exists("files/ZZZ.LZH"));
  EXPECT_TRUE(area.Exists("files/TEMPMVX/GAME.COM"));
  EXPECT_TRUE(area.Exists("files/arcscan.bat"));
  std::string alarm = area.Read("files/ALARM.MVX");
  EXPECT_EQ(alarm.rfind("ERROR WITH VIRUS SCANNING on the  ", 0), 0u);
  EXPECT_NE(alarm.find("\r\nFile was  DATA.ZIP\r\nMorvel 1.93\r\n"), std::string::npos) << alarm;
  std::string log = Log();
  size_t first = log.find("Virus Alarm: scan exit with errorlevel 1 \r\n");
  size_t second = log.find("SMTHG WRONG WITH SCAN AND DATA.ZIP\r\n");
  size_t summary = log.find("The following files were processed");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_LT(second, summary);
  EXPECT_EQ(log.find("DATA.ZIP     "), std::string::npos) << "no new archive, no gain";
  EXPECT_NE(log.find("AAA.ZIP      "), std::string::npos);
  EXPECT_NE(r.output.find("VIRUS FOUND !\n"), std::string::npos);
  // The virus action "None !" was given to the interpreter as a command.
  EXPECT_NE(r.output.find("Bad command or file name"), std::string::npos) << r.output;

  // The alarm file records the first alarm until the operator removes it.
  fs::remove_all(area.Path("files/TEMPMVX"));
  r = Morvel();
  EXPECT_EQ(r.exitCode, 154);
  EXPECT_EQ(area.Read("files/ALARM.MVX"), alarm);
}

// clamscan (no daemon) with a database it cannot load: the run stops before it touches
// anything, saying why in clamscan's words, for a walk and for a single archive.
TEST_F(ConvertTest, ScannerThatCannotLoadItsDatabaseStopsTheRunAtStartUp) {
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false));
  area.Write("scan/BAD.NDB", "this is no signature\n");
  env["MORVEL_CLAMD"] = "off";
  struct Case {
    std::string db, says;
    std::vector<std::string> args;
  } cases[] = {
      {area.Path("scan/MISSING.NDB"), "No such file or directory", {}},
      {area.Path("scan/BAD.NDB"), "clamscan could not load its database: ", {}},
      {area.Path("scan/BAD.NDB"), "Malformed database", {"DATA.ZIP", "Z"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.db);
    fs::remove(area.Path("files/MORVEL.log"));
    env["MORVEL_SCAN_DB"] = c.db;
    std::vector<std::string> argv{e2e::Morvel()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    e2e::Result r = e2e::RunProgram(argv, area.Path("files"), env, "", e2e::Streams::kApart);
    EXPECT_EQ(r.exitCode, 12) << r.output;
    std::string lead = "Morvel: the virus scanner cannot scan: ";
    ASSERT_EQ(r.output.rfind(lead, 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("freshclam"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line";
    EXPECT_NE(Log().find(r.output.substr(0, r.output.size() - 1) + "\r\n"), std::string::npos) << Log();
    EXPECT_EQ(area.List("files"), (std::vector<std::string>{"DATA.ZIP", "MORVEL.log"}));
  }
}

TEST_F(ConvertTest, ScannerAnswerNeitherCleanNorVirusIsAFailure) {
  fs::create_directories(area.Path("bin"));
  fs::create_symlink(e2e::BuildDir() + "/verdict", area.Path("bin/VERDICT.COM"));
  env["scan"] = e2e::DosPath(area.Path("bin/VERDICT.COM"));
  struct Case {
    std::string verdict, code;
  } cases[] = {{"3", "3"}, {"255", "255"}, {"signal 9", "137"}, {"signal 15", "143"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false));
    fs::remove(area.Path("files/MORVEL.log"));
    env["MORVEL_VERDICT"] = c.verdict;
    e2e::Result r = Morvel();
    EXPECT_EQ(r.exitCode, 13) << r.output;  // converted, but not scanned
    std::string log = Log();
    EXPECT_NE(log.find("Virus alarm: scan exit with code " + c.code + " : runtime error \r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Could not scan DATA.ZIP\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("Virus alarm: could not scan DATA.ZIP\n"), std::string::npos);
    EXPECT_EQ(r.output.find("No Virus Found"), std::string::npos) << r.output;
    EXPECT_TRUE(area.Exists("files/DATA.LZH"));
    fs::remove(area.Path("files/DATA.LZH"));
  }
}

// An interpreter that is there but cannot start (no program, no execute permission); one
// that is not there at all stops the run at start-up (tests/stopped_run_test.cc).
TEST_F(ConvertTest, InterpreterThatCannotStartStopsTheRun) {
  e2e::MakeArchive('K', area.Path("files/DATA.PAK"), e2e::SampleTree(false));
  area.Write("COMMAND.COM", "MZ but no program");
  for (fs::perms perms : {fs::perms::owner_all, fs::perms::owner_read}) {
    fs::permissions(area.Path("COMMAND.COM"), perms);
    env["COMSPEC"] = e2e::DosPath(area.Path("COMMAND.COM"));
    e2e::Result r = Morvel();
    EXPECT_EQ(r.exitCode, 1);
    std::string log = Log();
    size_t summary = log.rfind("Used (but no file processed)");
    size_t lead = log.rfind("traitement PAK de DATA.PAK\r\n");
    size_t text = log.rfind("DOS ERROR      : File access denied\r\n");
    ASSERT_NE(summary, std::string::npos) << log;
    EXPECT_LT(summary, lead);
    EXPECT_LT(lead, text);
    EXPECT_NE(text, std::string::npos);
    fs::remove_all(area.Path("files/TEMPMVX"));
  }
}

TEST_F(ConvertTest, CorruptAndEmptyUploadsStayAsFound) {
  e2e::MakeArchive('Z', area.Path("files/GOOD.ZIP"), e2e::SampleTree(false));
  std::string good = area.Read("files/GOOD.ZIP");
  area.Write("files/HALF.ZIP", good.substr(0, good.size() / 2));
  area.Write("files/JUNK.ARJ", "this is no archive at all, whatever its name says....");
  e2e::MakeArchive('Z', area.Path("files/LATE.ZIP"), e2e::SampleTree(false, 9));
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(area.Exists("files/GOOD.LZH"));
  EXPECT_TRUE(area.Exists("files/LATE.LZH"));
  EXPECT_FALSE(area.Exists("files/HALF.LZH"));
  EXPECT_FALSE(area.Exists("files/JUNK.LZH"));
  EXPECT_EQ(area.Read("files/HALF.ZIP"), good.substr(0, good.size() / 2));
  std::string log = Log();
  EXPECT_NE(log.find("HALF.ZIP could not be unpacked"), std::string::npos) << log;
  EXPECT_NE(log.find("  2 files processed."), std::string::npos) << log;
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
}

TEST_F(ConvertTest, HostileMemberNamesStayInsideTheWorkDirectory) {
  area.Write("files/EVIL.ZIP", e2e::StoredZip({{"../EVIL.TXT", "up one"},
                                               {"../../EVIL2.TXT", "up two"},
                                               {area.Path("ABS.TXT"), "absolute"},
                                               {"C:\\DOS.TXT", "drive"},
                                               {"OK.TXT", "fine"}}));
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(area.Exists("EVIL.TXT"));
  EXPECT_FALSE(area.Exists("ABS.TXT"));
  EXPECT_FALSE(fs::exists(fs::path(area.path).parent_path() / "EVIL2.TXT"));
  for (auto& name : area.List())
    EXPECT_TRUE(name.rfind("files", 0) == 0 || name.rfind("scan", 0) == 0) << name;
  ASSERT_TRUE(area.Exists("files/EVIL.LZH")) << Log();
  Tree back = e2e::ReadArchive('L', area.Path("files/EVIL.LZH"));
  EXPECT_EQ(back.count("OK.TXT"), 1u);
  for (auto& [name, data] : back) EXPECT_EQ(name.find(".."), std::string::npos) << name;
}

}  // namespace

namespace {

// The names of the files below `dir`, as their bytes stand.
std::set<std::string> NamesBelow(const std::string& dir) {
  std::set<std::string> names;
  for (auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

// Names the host holds in UTF-8 (Info-ZIP's own with the UTF-8 flag) go into the DOS
// formats in code page 437 and come back the same through independent readers: lhasa the
// code page's bytes, unar told the code page (ARC and PAK names in capitals, as ARC keeps
// them). ARJ keeps the host's bytes as arj takes them from the disk.
TEST_F(ConvertTest, NamesGoIntoTheDosFormatsInCodePage437) {
  const std::string cafe = "caf\u00e9.txt", box = "box\u2554\u2550\u2557.txt";
  const std::string cafe437 = "caf\x82.txt", box437 = "box\xC9\xCD\xBB.txt";
  const std::string unar437 = "IBM437";
  struct Case {
    char target;
    std::vector<std::string> reader;  // run in an empty directory with the archive last
    std::set<std::string> names;
  } cases[] = {
      {'L', {"/usr/bin/lha", "xq"}, {cafe437, box437}},
      {'L', {"/usr/bin/unar", "-q", "-D", "-e", unar437, "-o", "."}, {cafe, box}},
      {'O', {"/usr/bin/unar", "-q", "-D", "-e", unar437, "-o", "."}, {cafe, box}},
      {'A', {"/usr/bin/unar", "-q", "-D", "-e", unar437, "-o", "."}, {"CAF\u00e9.TXT", "BOX\u2554\u2550\u2557.TXT"}},
      {'K', {"/usr/bin/unar", "-q", "-D", "-e", unar437, "-o", "."}, {"CAF\u00e9.TXT", "BOX\u2554\u2550\u2557.TXT"}},
      {'Q', {e2e::Dosbin("sqz"), "e"}, {cafe437, box437}},  // no other SQZ reader: the bytes stored
      {'J', {"/usr/bin/arj", "x", "-y"}, {cafe, box}},
  };
  e2e::MakeArchive('Z', area.Path("files/NAMES.ZIP"), {{cafe, "accent"}, {box, "frame"}});
  for (const Case& c : cases) {
    std::string made = "files/NAMES." + Extension(c.target);
    SCOPED_TRACE(made + " read by " + c.reader[0]);
    ASSERT_EQ(Morvel({std::string(1, c.target)}).exitCode, 0);
    ASSERT_TRUE(area.Exists(made)) << Log();
    Area out;
    std::vector<std::string> argv = c.reader;
    argv.push_back(c.target == 'Q' ? e2e::DosPath(area.Path(made)) : area.Path(made));
    e2e::MustRun(argv, out.path);
    EXPECT_EQ(NamesBelow(out.path), c.names);
    fs::remove(area.Path(made));
    fs::remove(area.Path("files/MORVEL.log"));
  }
}

// A ZIP made on DOS holds its names in code page 437 without the UTF-8 flag (unzip shows
// them in Latin-1, box characters as '+' and '-'): they go into LZH as the same bytes and
// into ZIP as the names Info-ZIP gives the UTF-8 ones, a directory's name too.
TEST_F(ConvertTest, NamesOfAZipMadeOnDosKeepTheirMeaning) {
  area.Write("files/DOSNAMES.ZIP", e2e::StoredZip({{"caf\x82.txt", "accent"},
                                                   {"box\xC9\xCD\xBB.txt", "frame"},
                                                   {"d\x82r/in\x82.txt", "inside"}}));
  e2e::MakeArchive('Z', area.Path("UTF8.ZIP"), {{"caf\u00e9.txt", "accent"},
                                                 {"box\u2554\u2550\u2557.txt", "frame"},
                                                 {"d\u00e9r/in\u00e9.txt", "inside"}});
  Area infoZip;
  e2e::MustRun({"/usr/bin/unzip", "-q", area.Path("UTF8.ZIP")}, infoZip.path);
  struct Case {
    std::vector<std::string> args;
    std::string made;
    std::vector<std::string> reader;  // run in an empty directory with the archive last
    std::set<std::string> names;
  } cases[] = {
      {{}, "DOSNAMES.LZH", {"/usr/bin/lha", "xq"}, {"caf\x82.txt", "box\xC9\xCD\xBB.txt", "d\x82r/in\x82.txt"}},
      {{"DOSNAMES.ZIP", "Z"}, "DOSNAMES.ZIP", {"/usr/bin/unzip", "-q"}, NamesBelow(infoZip.path)},
  };
  const std::string before = area.Read("files/DOSNAMES.ZIP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    area.Write("files/DOSNAMES.ZIP", before);
    e2e::Result r = Morvel(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_NE(area.Read("files/" + c.made), before) << Log();
    Area out;
    std::vector<std::string> argv = c.reader;
    argv.push_back(area.Path("files/" + c.made));
    e2e::MustRun(argv, out.path);
    EXPECT_EQ(NamesBelow(out.path), c.names);
    EXPECT_EQ(out.Read(*c.names.rbegin()), "inside");  // the member in the directory, sorted last
  }
}

}  // namespace
