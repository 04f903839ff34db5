// The run as an operator meets it before any archive is touched: the usage box, idle
// runs, the screen, the work directory left by an earlier run, a directory too deep.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/e2e.h"

namespace {

using e2e::Area;
using e2e::RunProgram;

std::string Box(const std::string& text) {
  std::string inner = " " + text;
  return "\u2502" + inner + std::string(75 - inner.size(), ' ') + "\u2502\r\n";
}

// The scanner's database: without one a run stops before it treats anything.
std::pair<std::string, std::string> Db() { return {"MORVEL_SCAN_DB", e2e::EicarDatabaseFile()}; }

std::string Line75() {
  std::string line;
  for (int i = 0; i < 75; ++i) line += "\u2500";
  return line;
}

TEST(Startup, UsageBoxToTheByte) {
  Area area;
  std::string expected =
      "\r\n\r\n\u250C" + Line75() + "\u2510\r\n" +
      Box("Parameter 1: path to archive or conversion type (all directory)") +
      Box("Parameter 2: op: Z=PKZIP*A=ARC*J=ARJ*O=ZOO*K=PAK*Q=SQZ* L=LHA (def.)") +
      Box("Parameter 3: s or S if sound wanted. Default : NO sound") +
      Box("or make a file named MORVEL.MVX (see documentation)") + "\u2514" + Line75() +
      "\u2518\r\n\r\nAll decompactors must be accessible to DOS.\r\n\r\n";
  for (auto args : {std::vector<std::string>{"?"}, std::vector<std::string>{"?", "Z", "S"},
                    std::vector<std::string>{"/?"}, std::vector<std::string>{"-?"}}) {
    args.insert(args.begin(), e2e::Morvel());
    e2e::Result r = RunProgram(args, area.path);
    EXPECT_EQ(r.exitCode, 1) << args[1];
    EXPECT_EQ(r.output, expected) << args[1];
  }
  // Asked for the host's way, help is no error, and the manual is named.
  for (auto args : {std::vector<std::string>{"-h"}, std::vector<std::string>{"--help", "Z"}}) {
    args.insert(args.begin(), e2e::Morvel());
    e2e::Result r = RunProgram(args, area.path);
    EXPECT_EQ(r.exitCode, 0) << args[1];
    EXPECT_EQ(r.output, expected + "The manual: man morvel (the configuration file: man morvel.mvx)\r\n")
        << args[1];
  }
  EXPECT_TRUE(area.List().empty());  // nothing created, not even the work directory
}

TEST(Startup, AnArchiveNamedThatIsNotThereStopsBeforeAnythingIsWritten) {
  Area area;
  std::filesystem::create_directories(area.Path("SUB"));
  struct Case {
    std::vector<std::string> args;
    std::string named;  // as the line names it
  } cases[] = {
      {{"NOPE.ZIP"}, "NOPE.ZIP"},
      {{"nope.zip", "Z", "S"}, "nope.zip"},
      {{"SUB\\NOPE.ZIP", "A"}, "SUB\\NOPE.ZIP"},
      {{area.Path("SUB/NOPE.ZIP")}, e2e::DosPath(area.Path("SUB")) + "\\NOPE.ZIP"},
      {{"SUB"}, "SUB"},  // a directory is no archive
  };
  for (auto& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), e2e::Morvel());
    e2e::Result r = RunProgram(argv, area.path, {}, "", e2e::Streams::kApart);
    EXPECT_EQ(r.exitCode, 2) << c.named;
    std::string line = "Morvel: there is no file " + c.named + " to convert; nothing was done.\n";
    EXPECT_EQ(r.output, line);
    EXPECT_EQ(r.errors, line);
  }
  EXPECT_EQ(area.List(), std::vector<std::string>{"SUB/"});  // no MORVEL.log, no TEMPMVX
}

TEST(Startup, IdleRunLogsAndCleansUp) {
  Area area;
  area.Write("README.TXT", "not an archive, long enough to be tested by every signature");
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c", "d", "e", "f"}}) {
    args.insert(args.begin(), e2e::Morvel());
    e2e::Result r = RunProgram(args, area.path, {{"MORVEL_SCREEN_DUMP", area.Path("screen.txt")}, Db()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(area.Exists("TEMPMVX"));
    EXPECT_NE(r.output.find(" Thank you for using Morvel V.1.93  \n"), std::string::npos);
  }
  std::string log = area.Read("MORVEL.log");
  EXPECT_EQ(log.rfind("Morvel  V 1.93\r\nUsed (but no file processed) on the ", 0), 0u) << log;
  size_t second = log.find("Used", 20);
  ASSERT_NE(second, std::string::npos);  // the second run appended its own idle line
  EXPECT_EQ(log.find("Morvel  V", 10), std::string::npos);
  EXPECT_NE(log.find("\r\nfinished at "), std::string::npos);
}

TEST(Startup, ScreenOfARunWithoutConfiguration) {
  Area area;
  e2e::Result r = RunProgram({e2e::Morvel()}, area.path, {{"MORVEL_SCREEN_DUMP", area.Path("screen.txt")}, Db()});
  ASSERT_EQ(r.exitCode, 0);
  std::string dump = area.Read("screen.txt");
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[1].rfind(" \u2502 Morvel V. 1.93", 0), 0u);
  EXPECT_EQ(rows[5].rfind(" Converting into : LZH             Sound Option is : OFF", 0), 0u);
  EXPECT_EQ(rows[6].rfind(" Header file     :  ", 0), 0u);
  EXPECT_EQ(rows[7].rfind(" Virus Killer    : SCAN.EXE  /A /NOMEM /NOPAUSE /FR /BELL", 0), 0u);
  EXPECT_EQ(rows[9].rfind(" Thank you for using Morvel V.1.93  ", 0), 0u);
  // The transcript: the panel rows once, then the farewell.
  EXPECT_NE(r.output.find(" Converting into : LZH             Sound Option is : OFF\n"),
            std::string::npos);
}

TEST(Startup, EnvironmentNamesTheScanner) {
  Area area;
  e2e::Result r = RunProgram({e2e::Morvel()}, area.path, {{"scan", "VSHIELD.EXE"}, {"SCANPAR", "x"}});
  EXPECT_NE(r.output.find(" Virus Killer    : VSHIELD.EXE /A /NOMEM /NOPAUSE /FR /BELL\n"),
            std::string::npos)
      << r.output;
  r = RunProgram({e2e::Morvel(), "z"}, area.path, {{"SCAN", "V"}, Db()});
  EXPECT_NE(r.output.find(" Converting into : ZIP"), std::string::npos);
  EXPECT_NE(r.output.find(": SCAN.EXE  /A"), std::string::npos);
}

TEST(Startup, LeftOverWorkDirectory) {
  Area area;
  area.Write("DATA.ZIP", "PK\x03\x04 pretend archive, long enough for the signature tests");
  // A name DOS cannot see is a left-over too: it would be packed into the next archive.
  for (const std::string leftOver : {"INFECTED.COM", "long name.txt"}) {
    area.Write("TEMPMVX/" + leftOver, "left by a virus alarm");
    std::string before = area.Exists("MORVEL.log") ? area.Read("MORVEL.log") : "";
    e2e::Result r = RunProgram({e2e::Morvel()}, area.path, {Db()});
    EXPECT_EQ(r.exitCode, 11) << r.output;
    EXPECT_NE(r.output.find("Erreur de cr\u00e9ation du r\u00e9pertoire\n"), std::string::npos);
    EXPECT_EQ(r.output.find("Treating"), std::string::npos) << leftOver;  // nothing treated
    EXPECT_EQ(area.Read("TEMPMVX/" + leftOver), "left by a virus alarm");
    std::string log = area.Read("MORVEL.log").substr(before.size());
    EXPECT_NE(log.find("TEMPMVX is not empty"), std::string::npos) << log;
    std::filesystem::remove(area.Path("TEMPMVX/" + leftOver));
  }

  area.Write("TEMPMVX/INFECTED.COM", "left by a virus alarm");
  area.Write("TEMPMVX/.mvx-stage-1/PART.TXT", "an unpack stopped half way");
  e2e::Result r = RunProgram({e2e::Morvel()}, area.path, {{"MORVEL_SCREEN_DUMP", area.Path("screen.txt")}, Db()});
  EXPECT_EQ(r.exitCode, 11) << r.output;
  EXPECT_NE(r.output.find("Erreur de cr\u00e9ation du r\u00e9pertoire\n"), std::string::npos);
  EXPECT_EQ(r.output.find("Treating"), std::string::npos);  // nothing treated
  EXPECT_EQ(area.Read("TEMPMVX/INFECTED.COM"), "left by a virus alarm");
  std::string log = area.Read("MORVEL.log");
  EXPECT_NE(log.find("TEMPMVX is not empty"), std::string::npos) << log;
  // The reason, with what the directory holds, on the final screen and in the transcript.
  std::string reason =
      " Nothing was treated: an earlier run that stopped early left its work directory\n"
      " D:\\TEMPMVX holding .mvx-stage-1/ INFECTED.COM\n"
      " After a virus alarm these are the unpacked files. Look at them, delete them\n"
      " and the directory, and run again.\n";
  EXPECT_NE(r.output.find(reason + " Thank you for using Morvel"), std::string::npos) << r.output;
  std::string screen = area.Read("screen.txt");
  size_t at = screen.find(" Nothing was treated");
  ASSERT_NE(at, std::string::npos) << screen;
  EXPECT_NE(screen.find("TEMPMVX holding .mvx-stage-1/ INFECTED.COM", at), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Thank you for using Morvel", at), std::string::npos) << screen;

  std::filesystem::remove_all(area.Path("TEMPMVX"));
  std::filesystem::create_directories(area.Path("TEMPMVX"));
  r = RunProgram({e2e::Morvel(), "Q"}, area.path, {{"COMSPEC", "/bin/false"}, Db()});
  EXPECT_NE(r.output.find("Erreur de cr\u00e9ation du r\u00e9pertoire\n"), std::string::npos);
  EXPECT_NE(r.output.find("Treating DATA.ZIP"), std::string::npos);  // an empty one is used
}

TEST(Startup, ASecondRunInAnAreaAtWorkStopsAndOneInAnotherAreaGoesOn) {
  Area area;
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  for (auto dir : {"files", "other", "tmp"}) std::filesystem::create_directories(area.Path(dir));
  e2e::MakeArchive('Z', area.Path("files/A.ZIP"), e2e::SampleTree(false));
  e2e::MakeArchive('Z', area.Path("other/B.ZIP"), e2e::SampleTree(false, 2));
  // The killed run's daemon directory stays behind: in the test's own temporary directory.
  std::map<std::string, std::string> env = {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")},
                                            {"TMPDIR", area.Path("tmp")},
                                            {"COMSPEC", e2e::BuildDir() + "/second_run_cmd"},
                                            {"MORVEL_SECOND_RUN", e2e::Morvel()},
                                            {"MORVEL_SECOND_DIRS", area.Path("files") + ":" + area.Path("other")},
                                            {"MORVEL_SECOND_LOG", area.Path("second.log")},
                                            {"MORVEL_SECOND_NEXT", e2e::BuildDir() + "/doscmd"}};
  e2e::Result r = RunProgram({e2e::Morvel()}, area.Path("files"), env);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(area.Exists("files/A.LZH"));
  EXPECT_TRUE(area.Exists("other/B.LZH"));
  std::string second = area.Read("second.log");
  // The second run, started by the first, sees the first one's drives: the area is D:. It
  // says so on standard output, then on standard error.
  std::string line = "Morvel: another run is working in D:\\; this one stops and touches nothing.\n";
  std::string refused = line + line + "exit 10\n";
  EXPECT_EQ(second.rfind(refused, 0), 0u) << second;
  EXPECT_NE(second.find(" Thank you for using Morvel V.1.93  \nexit 0\n"), std::string::npos) << second;
  std::string log = area.Read("files/MORVEL.log");
  EXPECT_EQ(log.find("Morvel  V", 10), std::string::npos) << log;  // one run's entry only

  // A run that is killed lets go of the area with its end.
  env["COMSPEC"] = e2e::BuildDir() + "/kill_cmd";
  env.insert({{"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"},
              {"MORVEL_KILL_COUNTER", area.Path("calls")},
              {"MORVEL_KILL_AT", "1"},
              {"MORVEL_KILL_HOW", "before"}});
  std::filesystem::remove(area.Path("files/A.LZH"));
  EXPECT_EQ(RunProgram({e2e::Morvel()}, area.Path("files"), env).exitCode, 128 + 9);
  env.erase("COMSPEC");
  r = RunProgram({e2e::Morvel()}, area.Path("files"), env);
  EXPECT_EQ(r.output.find("another run"), std::string::npos) << r.output;
  EXPECT_TRUE(area.Exists("files/A.LZH")) << r.output;
}

// The area is a drive of its own, however deep its host path; below a drive the operator
// mounted it keeps that drive's form, which may be deeper than DOS allows.
TEST(Startup, DirectoryTooDeepForDos) {
  Area area;
  std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH";
  std::filesystem::create_directories(area.Path(deep));
  e2e::Result r = RunProgram({e2e::Morvel()}, area.Path(deep), {{"MORVEL_DRIVE_F", area.path}, Db()});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("MORVEL_DRIVE_"), std::string::npos) << r.output;
  EXPECT_TRUE(area.List(deep).empty());
  for (const std::string& mount : {std::string(), area.Path("AAAAAAAA")}) {
    std::filesystem::remove(area.Path(deep + "/MORVEL.log"));
    r = RunProgram({e2e::Morvel()}, area.Path(deep), {{"MORVEL_DRIVE_F", mount}, Db()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(area.Exists(deep + "/MORVEL.log"));
  }
}

// With the area as drive F:, the current directory after "F:" is exactly as long as the
// path below the area: 64 characters run, 65 stop before anything is made.
TEST(Startup, SixtyFourCharactersAfterTheDriveAtMost) {
  struct Case {
    std::string dir;
    int exitCode;
  } cases[] = {
      {"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGG/HHHH", 0},
      {"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGG/HHHHH", 3},
  };
  for (const Case& c : cases) {
    Area area;
    std::filesystem::create_directories(area.Path(c.dir));
    e2e::Result r = RunProgram({e2e::Morvel()}, area.Path(c.dir), {{"MORVEL_DRIVE_F", area.path}, Db()});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.dir << "\n" << r.output;
    EXPECT_EQ(area.Exists(c.dir + "/MORVEL.log"), c.exitCode == 0) << c.dir;
  }
}

TEST(Startup, ReadOnlyArchiveCannotBeTested) {
  Area area;
  std::string zip = "PK\x03\x04" + std::string(60, 'z');
  area.Write("RO.ZIP", zip);
  e2e::MakeReadOnly(area.Path("RO.ZIP"));
  e2e::Result r = RunProgram({e2e::Morvel()}, area.path, {Db()});
  EXPECT_EQ(r.exitCode, 0);
  std::string error = " Erreur d'acc\u00e8s au fichier RO.ZIP\n";
  size_t count = 0;
  for (size_t at = r.output.find(error); at != std::string::npos; at = r.output.find(error, at + 1))
    ++count;
  EXPECT_EQ(count, 6u) << r.output;
  EXPECT_NE(r.output.find("File not found...\n"), std::string::npos);
  EXPECT_EQ(area.Read("RO.ZIP"), zip);
  EXPECT_FALSE(area.Exists("RO.LZH"));
}

}  // namespace
