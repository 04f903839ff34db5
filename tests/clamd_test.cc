// Runs of Morvel whose scans go through a ClamAV daemon: the daemon of the run's own
// that a walk starts, and daemons named by MORVEL_CLAMD. No clamscan is on the PATH of
// these runs, so a verdict can only come from a daemon. The alarm is the same as ever;
// a daemon that cannot scan is a scan failure, never a clean scan; the run's own daemon
// is gone however the run ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "testkit/e2e.h"
#include "tests/test_daemon.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

std::string OnPath(const std::string& name) {
  for (auto dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
  return "";
}

struct ClamdRunTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    if (!e2e::ClamdInstalled()) GTEST_SKIP() << "clamd is not installed at " << e2e::kClamd;
    area.Write("db/EICAR.NDB", e2e::EicarDatabase());
    fs::create_directories(area.Path("files"));
    fs::create_directories(area.Path("tmp"));
    fs::create_directories(area.Path("bin"));
    fs::create_symlink(OnPath("unzip"), area.Path("bin/unzip"));
    env = {{"MORVEL_SCAN_DB", area.Path("db/EICAR.NDB")},
           {"MORVEL_CLAMD_CONF", area.Path("no-system-daemon.conf")},
           {"TMPDIR", area.Path("tmp")},
           {"PATH", area.Path("bin")}};
  }
  e2e::Result Morvel() { return e2e::RunProgram({e2e::Morvel()}, area.Path("files"), env); }
  std::string Log() { return area.Read("files/MORVEL.log"); }
  void Upload(const std::string& name, const Tree& tree) { e2e::MakeArchive('Z', area.Path("files/" + name), tree); }
  // No daemon of the run's own is alive, and its directory went with it.
  void ExpectNothingLeft() {
    EXPECT_TRUE(e2e::NoClamdBelow(area.Path("tmp"))) << "a clamd of the run outlived it";
    EXPECT_TRUE(fs::is_empty(area.Path("tmp")));
  }
};

TEST_F(ClamdRunTest, VirusFoundThroughTheRunsOwnDaemon) {
  e2e::MakeArchive('Z', area.Path("INNER.ZIP"), {{"GAME.COM", e2e::Eicar()}, {"README.TXT", "play"}});
  struct Case {
    const char* where;
    Tree infected;
    const char* left;  // what the work directory keeps
  } cases[] = {
      {"flat", {{"GAME.COM", e2e::Eicar()}, {"README.TXT", "play me"}}, "GAME.COM"},
      {"in a subdirectory", {{"GAMES/DOOM/GAME.COM", e2e::Eicar()}, {"README.TXT", "x"}}, "GAMES/DOOM/GAME.COM"},
      {"in an archive inside", {{"INNER.ZIP", area.Read("INNER.ZIP")}, {"README.TXT", "x"}}, "INNER.ZIP"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.where);
    for (auto name : {"files/TEMPMVX", "files/ALARM.MVX", "files/MORVEL.log", "files/AAA.LZH"})
      fs::remove_all(area.Path(name));
    Upload("AAA.ZIP", e2e::SampleTree(false, 3));
    Upload("DATA.ZIP", c.infected);
    Upload("ZZZ.ZIP", e2e::SampleTree(false, 4));
    e2e::Result r = Morvel();
    EXPECT_EQ(r.exitCode, 154) << r.output << Log();
    EXPECT_TRUE(area.Exists("files/AAA.LZH"));
    EXPECT_FALSE(area.Exists("files/DATA.LZH"));
    EXPECT_FALSE(area.Exists("files/ZZZ.LZH"));
    EXPECT_TRUE(area.Exists(std::string("files/TEMPMVX/") + c.left));
    EXPECT_NE(area.Read("files/ALARM.MVX").find("\r\nFile was  DATA.ZIP\r\n"), std::string::npos);
    EXPECT_NE(Log().find("Virus Alarm: scan exit with errorlevel 1 \r\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("SMTHG WRONG WITH SCAN AND DATA.ZIP\r\n"), std::string::npos);
    EXPECT_NE(r.output.find("VIRUS FOUND !\n"), std::string::npos);
    EXPECT_NE(r.output.find("Bad command or file name"), std::string::npos) << "the virus action ran";
    ExpectNothingLeft();
  }
}

TEST_F(ClamdRunTest, CleanWalkEndsItsDaemon) {
  Upload("AAA.ZIP", e2e::SampleTree(true, 1));
  Upload("BBB.ZIP", e2e::SampleTree(false, 2));
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(area.Exists("files/AAA.LZH") && area.Exists("files/BBB.LZH"));
  EXPECT_EQ(Log().find("Could not scan"), std::string::npos) << Log();
  size_t first = r.output.find("No Virus Found\n");
  EXPECT_NE(r.output.find("No Virus Found\n", first + 1), std::string::npos) << r.output;
  ExpectNothingLeft();
}

// Whatever stops a daemon from scanning, each archive it did not scan is logged as a scan
// failure (and converted, as after any scanner failure); nothing is called clean.
TEST_F(ClamdRunTest, DaemonFailuresAreScanFailures) {
  e2e::TestDaemon dead, killed, limited;
  std::string error;
  ASSERT_TRUE(dead.Start(area.Path("dead"), area.Path("db"), false, "", &error)) << error;
  dead.Kill();
  ASSERT_TRUE(killed.Start(area.Path("killed"), area.Path("db"), false, "", &error)) << error;
  ASSERT_TRUE(limited.Start(area.Path("limited"), area.Path("db"), true, "StreamMaxLength 1K\n", &error)) << error;
  area.Write("BAD.NDB", "this is no signature\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> unscanned;
  } cases[] = {
      {"a dead socket", {{"MORVEL_CLAMD", dead.address}}, {"AAA.ZIP", "BIG.ZIP"}},
      {"the daemon killed after the first scan",
       {{"MORVEL_CLAMD", killed.address}, {"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
        {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"}, {"MORVEL_KILL_COUNTER", area.Path("calls")},
        {"MORVEL_KILL_AT", "2"}, {"MORVEL_KILL_HOW", "after"},
        {"MORVEL_KILL_PID", std::to_string(killed.daemon.pid)}},
       {"BIG.ZIP"}},
      {"a file over the stream limit", {{"MORVEL_CLAMD", limited.address}}, {"BIG.ZIP"}},
      {"a database that does not load", {{"MORVEL_SCAN_DB", area.Path("BAD.NDB")}}, {"AAA.ZIP", "BIG.ZIP"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto name : {"files/MORVEL.log", "files/AAA.LZH", "files/BIG.LZH"}) fs::remove_all(area.Path(name));
    Upload("AAA.ZIP", {{"SMALL.TXT", "small enough"}});
    Upload("BIG.ZIP", {{"BIG.BIN", e2e::Noise(5000)}});
    auto runEnv = env;
    for (auto& [name, value] : c.env) runEnv[name] = value;
    e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), runEnv);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string log = Log();
    EXPECT_NE(log.find("Virus alarm: scan exit with code 2 : runtime error \r\n"), std::string::npos) << log;
    for (auto name : {"AAA.ZIP", "BIG.ZIP"}) {
      bool unscanned = std::find(c.unscanned.begin(), c.unscanned.end(), name) != c.unscanned.end();
      EXPECT_EQ(log.find(std::string("Could not scan ") + name + "\r\n") != std::string::npos, unscanned)
          << name << "\n" << log;
    }
    EXPECT_TRUE(area.Exists("files/AAA.LZH") && area.Exists("files/BIG.LZH"));
    ExpectNothingLeft();
  }
}

// Killed (kill -9) or interrupted (Ctrl-C) while its daemon runs, Morvel takes it along.
TEST_F(ClamdRunTest, DaemonEndsWithAKilledMorvel) {
  Upload("AAA.ZIP", e2e::SampleTree(false, 1));
  Upload("BBB.ZIP", e2e::SampleTree(false, 2));
  for (int sig : {SIGKILL, SIGINT}) {
    SCOPED_TRACE(sig);
    fs::remove_all(area.Path("files/TEMPMVX"));
    fs::remove_all(area.Path("tmp"));
    fs::create_directories(area.Path("tmp"));
    auto runEnv = env;
    runEnv.insert({{"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
                   {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"},
                   {"MORVEL_KILL_COUNTER", area.Path("calls")},
                   {"MORVEL_KILL_AT", "2"},
                   {"MORVEL_KILL_HOW", "before"},
                   {"MORVEL_KILL_SIGNAL", std::to_string(sig)}});
    fs::remove(area.Path("calls"));
    e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), runEnv);
    EXPECT_EQ(r.exitCode, 128 + sig) << r.output;
    EXPECT_FALSE(fs::is_empty(area.Path("tmp"))) << "the run had started its daemon";
    EXPECT_TRUE(e2e::NoClamdBelow(area.Path("tmp"))) << "a clamd of the run outlived it";
  }
}

// A fatal stop (an interpreter that cannot start) and an I/O stop (the scan batch cannot be written) end
// the run's daemon as a normal end does.
TEST_F(ClamdRunTest, DaemonEndsWithAStoppedRun) {
  Upload("AAA.ZIP", e2e::SampleTree(false, 1));
  Upload("BBB.ZIP", e2e::SampleTree(false, 2));
  struct Case {
    const char* what;
    int exitCode;
    std::map<std::string, std::string> env;
    bool readOnlyBatch;
    const char* says;
  } cases[] = {
      {"fatal stop", 1, {{"COMSPEC", e2e::DosPath(area.Path("COMMAND.COM"))}}, false, "File access denied"},
      {"I/O stop", 5, {}, true, "Runtime error 5 on arcscan.bat"},
  };
  area.Write("COMMAND.COM", "MZ but no program");
  fs::permissions(area.Path("COMMAND.COM"), fs::perms::owner_read);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(area.Path("files/TEMPMVX"));
    if (c.readOnlyBatch) {
      // A left-over of Morvel's own form, which a run writes over: here it cannot.
      area.Write("files/ARCSCAN.BAT", "@echo off > nul\r\nCTTY NUL\r\nscan x > nul\r\nCTTY CON\r\n");
      fs::permissions(area.Path("files/ARCSCAN.BAT"), fs::perms::owner_read);
    }
    auto runEnv = env;
    for (auto& [name, value] : c.env) runEnv[name] = value;
    e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), runEnv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE((r.output + Log()).find(c.says), std::string::npos) << r.output << Log();
    ExpectNothingLeft();
  }
}

// Off: clamscan scans, as it always did, and no daemon is started.
TEST_F(ClamdRunTest, OffScansWithClamscan) {
  env["MORVEL_CLAMD"] = "off";
  Upload("AAA.ZIP", e2e::SampleTree(false, 1));
  Upload("BBB.ZIP", e2e::SampleTree(false, 2));
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(Log().find("Could not scan AAA.ZIP\r\n"), std::string::npos) << "no clamscan on PATH\n" << Log();
  EXPECT_NE(Log().find("Could not scan BBB.ZIP\r\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(area.Path("tmp")));

  env.erase("PATH");
  fs::remove(area.Path("files/MORVEL.log"));
  for (auto name : {"AAA.LZH", "BBB.LZH"}) fs::remove(area.Path("files/") + name);
  Upload("BBB.ZIP", {{"GAME.COM", e2e::Eicar()}});
  r = Morvel();
  EXPECT_EQ(r.exitCode, 154) << r.output;
  EXPECT_NE(Log().find("SMTHG WRONG WITH SCAN AND BBB.ZIP\r\n"), std::string::npos) << Log();
  EXPECT_TRUE(fs::is_empty(area.Path("tmp")));
}

}  // namespace
