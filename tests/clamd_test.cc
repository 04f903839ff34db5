// Runs of Morvel whose scans go through a ClamAV daemon: the daemon of the run's own
// that a walk starts, and daemons named by MORVEL_CLAMD. No clamscan is on the PATH of
// these runs, so a verdict can only come from a daemon. The alarm is the same as ever;
// a daemon that cannot scan is a scan failure, never a clean scan; the run's own daemon
// is gone however the run ends.
#include <gtest/gtest.h>

#include <csignal>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/host/host_socket.h"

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
  e2e::Result Morvel(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{e2e::Morvel()};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path("files"), env);
  }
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

// A daemon that cannot scan at all stops the run at start-up, before anything is made;
// one that stops scanning during the run makes each archive it did not scan a scan
// failure (converted, as after any scanner failure), counted at the end and in the exit
// code; nothing is called clean.
TEST_F(ClamdRunTest, DaemonFailuresAreScanFailures) {
  e2e::TestDaemon dead, killed, limited;
  std::string error;
  ASSERT_TRUE(dead.Start(area.Path("dead"), area.Path("db"), false, "", &error)) << error;
  dead.Kill();
  ASSERT_TRUE(killed.Start(area.Path("killed"), area.Path("db"), false, "", &error)) << error;
  ASSERT_TRUE(limited.Start(area.Path("limited"), area.Path("db"), true, "StreamMaxLength 1K\n", &error)) << error;
  area.Write("BAD.NDB", "this is no signature\n");
  fs::create_directories(area.Path("empty"));
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    int exitCode;
    std::vector<std::string> unscanned;
    const char* says;  // at start-up
  } cases[] = {
      {"a dead socket", {{"MORVEL_CLAMD", dead.address}}, 12, {}, "Connection refused"},
      {"the daemon killed after the first scan",
       {{"MORVEL_CLAMD", killed.address}, {"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
        {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"}, {"MORVEL_KILL_COUNTER", area.Path("calls")},
        {"MORVEL_KILL_AT", "2"}, {"MORVEL_KILL_HOW", "after"},
        {"MORVEL_KILL_PID", std::to_string(killed.daemon.pid)}},
       13, {"BIG.ZIP"}, ""},
      {"a file over the stream limit", {{"MORVEL_CLAMD", limited.address}}, 13, {"BIG.ZIP"}, ""},
      {"a database that does not load", {{"MORVEL_SCAN_DB", area.Path("BAD.NDB")}}, 12, {},
       "the ClamAV daemon could not load its database: "},
      {"no database at all", {{"MORVEL_SCAN_DB", area.Path("empty")}}, 12, {},
       "the ClamAV daemon could not load its database: No supported database files found in "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto name : {"files/MORVEL.log", "files/AAA.LZH", "files/BIG.LZH"}) fs::remove_all(area.Path(name));
    Upload("AAA.ZIP", {{"SMALL.TXT", "small enough"}});
    Upload("BIG.ZIP", {{"BIG.BIN", e2e::Noise(5000)}});
    auto runEnv = env;
    for (auto& [name, value] : c.env) runEnv[name] = value;
    e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), runEnv, "", e2e::Streams::kApart);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    std::string log = Log();
    if (c.exitCode == 12) {
      std::string line = "Morvel: the virus scanner cannot scan: ";
      EXPECT_EQ(r.output.rfind(line, 0), 0u) << r.output;
      EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line on the screen: " << r.output;
      EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
      EXPECT_NE(log.find(line), std::string::npos) << log;
      bool own = c.env.count("MORVEL_SCAN_DB") > 0;  // the run's own daemon failed: its last words
      EXPECT_EQ(log.find("\r\nThe ClamAV daemon's last words: ") != std::string::npos, own) << log;
      EXPECT_EQ(area.List("files"), (std::vector<std::string>{"AAA.ZIP", "BIG.ZIP", "MORVEL.log"}));
      ExpectNothingLeft();
      continue;
    }
    EXPECT_NE(log.find("Virus alarm: scan exit with code 2 : runtime error \r\n"), std::string::npos) << log;
    for (auto name : {"AAA.ZIP", "BIG.ZIP"}) {
      bool unscanned = std::find(c.unscanned.begin(), c.unscanned.end(), name) != c.unscanned.end();
      EXPECT_EQ(log.find(std::string("Could not scan ") + name + "\r\n") != std::string::npos, unscanned)
          << name << "\n" << log;
    }
    std::string count = "1 archive was not scanned: the virus scanner failed (MORVEL.log says why).";
    EXPECT_NE(log.find(" files processed.\r\n" + count + "\r\n"), std::string::npos) << log;
    EXPECT_NE(r.output.find(" " + count + "\n"), std::string::npos) << r.output;
    EXPECT_TRUE(area.Exists("files/AAA.LZH") && area.Exists("files/BIG.LZH"));
    ExpectNothingLeft();
  }
}

// A daemon killed during the walk: each archive after it is a failed scan (converted, as
// the Parts have it), and after three in a row the run stops before the next archive.
TEST_F(ClamdRunTest, ThreeFailedScansInARowStopTheRun) {
  e2e::TestDaemon daemon;
  std::string error;
  ASSERT_TRUE(daemon.Start(area.Path("killed"), area.Path("db"), false, "", &error)) << error;
  for (char c = 'A'; c <= 'F'; ++c) Upload(std::string(3, c) + ".ZIP", e2e::SampleTree(false, c));
  env.insert({{"MORVEL_CLAMD", daemon.address}, {"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
              {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"}, {"MORVEL_KILL_COUNTER", area.Path("calls")},
              {"MORVEL_KILL_ONLY", "arcscan"}, {"MORVEL_KILL_AT", "2"}, {"MORVEL_KILL_HOW", "after"},
              {"MORVEL_KILL_PID", std::to_string(daemon.daemon.pid)}});
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 12) << r.output;
  std::string log = Log();
  for (auto name : {"AAA", "BBB", "CCC", "DDD", "EEE"}) EXPECT_TRUE(area.Exists(std::string("files/") + name + ".LZH")) << name;
  EXPECT_FALSE(area.Exists("files/FFF.LZH"));
  for (auto name : {"CCC.ZIP", "DDD.ZIP", "EEE.ZIP"})
    EXPECT_NE(log.find(std::string("Could not scan ") + name + "\r\n"), std::string::npos) << name << log;
  EXPECT_EQ(log.find("Could not scan BBB.ZIP"), std::string::npos) << log;
  std::string stop = "Morvel: the virus scanner cannot scan: 3 archives in a row were not scanned, the last: ";
  EXPECT_NE(log.find(stop), std::string::npos) << log;
  EXPECT_NE(log.find("The run stopped before FFF.ZIP.\r\n"), std::string::npos) << log;
  EXPECT_NE(r.output.find(stop), std::string::npos) << r.output;
  std::string count = "3 archives were not scanned: the virus scanner failed (MORVEL.log says why).";
  EXPECT_NE(log.find("  5 files processed.\r\n" + count + "\r\n"), std::string::npos) << log;
  EXPECT_NE(r.output.find(" " + count + "\n"), std::string::npos) << r.output;
}

// An upload already in the target kind is unpacked and scanned too: a virus in it is
// the alarm, named in the scanner's words, with the virus action and exit code 154.
TEST_F(ClamdRunTest, VirusInAnUploadOfTheTargetKind) {
  fs::create_symlink(OnPath("lha"), area.Path("bin/lha"));
  for (char kind : {'Z', 'L'}) {
    SCOPED_TRACE(kind);
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
    std::string name = kind == 'Z' ? "INFECTED.ZIP" : "INFECTED.LZH";
    e2e::MakeArchive(kind, area.Path("files/AAA" + name.substr(8)), e2e::SampleTree(false, 3));
    e2e::MakeArchive(kind, area.Path("files/" + name), {{"GAME.EXE", e2e::Eicar()}, {"README.TXT", "play"}});
    std::string before = area.Read("files/" + name);
    e2e::Result r = Morvel({std::string(1, kind)});
    EXPECT_EQ(r.exitCode, 154) << r.output;
    EXPECT_EQ(area.Read("files/" + name), before);
    EXPECT_NE(area.Read("files/ALARM.MVX").find("\r\nFile was  " + name + "\r\n"), std::string::npos);
    std::string log = Log();
    std::string named = name + ": GAME.EXE: Morvel-Test-Eicar.UNOFFICIAL FOUND";
    // The two entries as ever, and one more with the scanner's own line.
    std::string entries = "Virus Alarm: scan exit with errorlevel 1 \r\n";
    size_t at = log.find(entries);
    ASSERT_NE(at, std::string::npos) << log;
    at = log.find("SMTHG WRONG WITH SCAN AND " + name + "\r\n**** PROBLEM **** the ", at);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("\r\n" + named + "\r\n", at), std::string::npos) << log;
    EXPECT_NE(r.output.find(" " + named + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Bad command or file name"), std::string::npos) << "the virus action ran";
    EXPECT_TRUE(area.Exists("files/TEMPMVX/GAME.EXE"));
    ExpectNothingLeft();
  }
}

// A member name the unpack has to change (control characters) does not keep an upload of
// the target kind from its scan.
TEST_F(ClamdRunTest, AnOddMemberNameDoesNotHideAVirus) {
  Upload("AAA.ZIP", e2e::SampleTree(false, 3));
  Upload("EVIL.ZIP", {{"A\rB\x1b[2J.EXE", e2e::Eicar()}});
  e2e::Result r = Morvel({"Z"});
  EXPECT_EQ(r.exitCode, 154) << r.output << Log();
  EXPECT_NE(Log().find("SMTHG WRONG WITH SCAN AND EVIL.ZIP\r\n"), std::string::npos) << Log();
  ExpectNothingLeft();
}

// What the daemon did not look at whole, archives nested past its recursion limit or a
// member past its file size limit, is a failed scan with its reason, never clean.
TEST_F(ClamdRunTest, WhatTheDaemonDidNotLookAtIsNotClean) {
  std::string inner = e2e::NestedZip("EICAR.COM", e2e::Eicar(), 19);  // MaxRecursion is 17
  area.Write("secret/GAME.COM", e2e::Eicar());
  e2e::MustRun({"zip", "-q", "-j", "-P", "secret", area.Path("SECRET.ZIP"), area.Path("secret/GAME.COM")}, area.path);
  e2e::TestDaemon small;
  std::string error;
  ASSERT_TRUE(small.Start(area.Path("small"), area.Path("db"), false, "MaxFileSize 1M\nAlertExceedsMax yes\n", &error))
      << error;
  struct Case {
    const char* what;
    Tree upload;
    std::map<std::string, std::string> env;
    const char* says;
  } cases[] = {
      {"nested past MaxRecursion, the run's own daemon", {{"N.ZIP", inner}}, {},
       "DEEP.ZIP: N.ZIP: not scanned whole, past the scanner's limits (Heuristics.Limits.Exceeded.MaxRecursion)"},
      {"a member past MaxFileSize", {{"BIG.BIN", e2e::Eicar() + e2e::Noise(1100000)}},
       {{"MORVEL_CLAMD", small.address}},
       "DEEP.ZIP: BIG.BIN: not scanned whole, past the scanner's limits (Heuristics.Limits.Exceeded.MaxFileSize)"},
      {"an encrypted archive inside", {{"SECRET.ZIP", area.Read("SECRET.ZIP")}}, {},
       "DEEP.ZIP: SECRET.ZIP: encrypted, not scanned (Heuristics.Encrypted.Zip)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
    Upload("AAA.ZIP", e2e::SampleTree(false, 3));
    Upload("DEEP.ZIP", c.upload);
    auto runEnv = env;
    for (auto& [name, value] : c.env) runEnv[name] = value;
    e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), runEnv);
    EXPECT_EQ(r.exitCode, 13) << r.output;
    std::string log = Log();
    EXPECT_NE(log.find("Could not scan DEEP.ZIP\r\n**** PROBLEM **** "), std::string::npos) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not scan AAA.ZIP"), std::string::npos) << log;
    EXPECT_NE(r.output.find("Virus alarm: could not scan DEEP.ZIP\n"), std::string::npos) << r.output;
    ExpectNothingLeft();
  }
}

// A peer on a UNIX socket that answers PING and VERSION as a daemon does, and takes every
// scan without ever answering it, until told to stop.
struct WedgedDaemon {
  host::Listener listener;
  std::string path;
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<host::Socket>> held;
  std::thread thread;
  void Start(const std::string& at) {
    path = at;
    std::string error;
    ASSERT_TRUE(listener.ListenLocal(path, &error)) << error;
    thread = std::thread([this] {
      while (!stop) {
        auto peer = std::make_unique<host::Socket>();
        std::string error, got;
        if (!listener.Accept(peer.get(), &error) || stop) break;
        if (!peer->ReadUntil('\0', 256, 5000, &got, &error)) continue;
        // A reply it cannot send fails the run's probe, which the test sees.
        if (got == "zPING" && !peer->Send(std::string("PONG", 5), &error)) continue;
        if (got == "zVERSION" && !peer->Send(std::string("ClamAV 1.4.6", 13), &error)) continue;
        if (got == "zIDSESSION") held.push_back(std::move(peer));
      }
    });
  }
  ~WedgedDaemon() {
    stop = true;
    host::Socket wake;
    std::string error;
    bool woken = wake.ConnectLocal(path, &error);  // the listener lives: this connects
    EXPECT_TRUE(woken) << error;
    if (thread.joinable()) thread.join();
  }
};

TEST_F(ClamdRunTest, ADaemonThatNeverAnswersAScanCostsItsLimit) {
  WedgedDaemon wedged;
  wedged.Start(area.Path("wedged.sock"));
  for (char c = 'A'; c <= 'D'; ++c) Upload(std::string(3, c) + ".ZIP", {{"SMALL.TXT", "small"}});
  env["MORVEL_CLAMD"] = wedged.path;
  env["MORVEL_SCAN_LIMIT"] = "1";
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 12) << r.output;
  std::string log = Log();
  for (auto name : {"AAA.ZIP", "BBB.ZIP", "CCC.ZIP"})
    EXPECT_NE(log.find(std::string(name) + ": SMALL.TXT: the scanner gave no answer in 1 s\r\n"), std::string::npos)
        << name << log;
  EXPECT_NE(log.find("The run stopped before DDD.ZIP."), std::string::npos) << log;
  EXPECT_FALSE(area.Exists("files/DDD.LZH"));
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
  EXPECT_EQ(r.exitCode, 12) << r.output;
  EXPECT_NE(r.output.find("the virus scanner cannot scan: clamscan is not installed"), std::string::npos)
      << "no clamscan on PATH\n" << r.output;
  EXPECT_FALSE(area.Exists("files/AAA.LZH"));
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
