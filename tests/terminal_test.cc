// Morvel on a real terminal, a tmux pane of the test's own server. Ctrl-C in the middle of
// a run: the terminal is given back as it was (cursor shown, attributes reset), and the
// file area is as after a crash. A pane smaller than 80 by 25 gets the transcript. Nothing is timed: the interpreter stand-in signals a tmux channel
// once the run is under way and waits there, and tmux signals another when the pane ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/e2e.h"
#include "tests/test_daemon.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;

const char kTmux[] = "/usr/bin/tmux";

struct TerminalTest : testing::Test {
  Area area;
  std::string socket;
  std::map<std::string, std::string> env;
  void SetUp() override {
    if (!fs::exists(kTmux)) GTEST_SKIP() << "no tmux";
    socket = area.Path("tmux.sock");
  }
  void TearDown() override {
    if (!socket.empty()) e2e::RunProgram({kTmux, "-S", socket, "kill-server"}, area.path, env);
  }
  e2e::Result Tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kTmux, "-S", socket};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.path, env);
  }
};

TEST_F(TerminalTest, CtrlCMidRunRestoresTheTerminalAndLeavesTheAreaAsAfterACrash) {
  fs::create_directories(area.Path("files"));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  for (auto name : {"A.ZIP", "B.ZIP"}) e2e::MakeArchive('Z', area.Path(std::string("files/") + name), e2e::SampleTree(true));
  std::string a = area.Read("files/A.ZIP"), b = area.Read("files/B.ZIP");
  area.Write("tmux.conf", "set -g remain-on-exit on\n"
                          "set-hook -g pane-died 'wait-for -S blocked ; wait-for -S ended'\n");
  fs::create_directories(area.Path("tmp"));  // where the run's scan daemon lives
  env = {{"TMUX", e2e::kUnset},
         {"MORVEL_SCAN_DB", area.Path("EICAR.NDB")},
         {"TMPDIR", area.Path("tmp")},
         {"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
         {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"},
         {"MORVEL_KILL_COUNTER", area.Path("calls")},
         {"MORVEL_KILL_AT", "4"},  // the pack of A.ZIP: its files are unpacked and scanned
         {"MORVEL_KILL_HOW", "block"},
         {"MORVEL_KILL_TMUX", socket},
         {"MORVEL_AFTER_TMUX", socket}};
  e2e::Result r = Tmux({"-f", area.Path("tmux.conf"), "new-session", "-d", "-s", "mv", "-x", "80", "-y",
                        "30", "-c", area.Path("files"), e2e::BuildDir() + "/after_cmd", e2e::Morvel()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(Tmux({"wait-for", "blocked"}).exitCode, 0);
  std::string during = Tmux({"capture-pane", "-p", "-t", "mv"}).output;
  ASSERT_NE(during.find("Treating A.ZIP"), std::string::npos) << "the run is under way:\n" << during;
  EXPECT_EQ(Tmux({"display", "-p", "-t", "mv", "#{cursor_flag}"}).output, "0\n") << "hidden while it runs";
  ASSERT_EQ(Tmux({"send-keys", "-t", "mv", "C-c"}).exitCode, 0);
  ASSERT_EQ(Tmux({"wait-for", "ended"}).exitCode, 0);
  EXPECT_TRUE(e2e::NoClamdBelow(area.Path("tmp"))) << "the run's scan daemon outlived it";

  // Morvel has ended, the terminal is as it left it.
  EXPECT_EQ(Tmux({"display", "-p", "-t", "mv", "#{cursor_flag} #{pane_dead}"}).output, "1 0\n")
      << "cursor shown";
  std::string screen = Tmux({"capture-pane", "-p", "-e", "-t", "mv"}).output;
  Tmux({"wait-for", "-S", "release"});
  // The line written after Morvel ended is plain: no colour or attribute left over (tmux
  // gives the line its return to the default colours only).
  size_t after = screen.find("AFTER MORVEL: signal 2\n");
  ASSERT_NE(after, std::string::npos) << screen;
  std::string lead = screen.substr(0, after);
  lead = lead.substr(lead.rfind('\n') + 1);
  for (const char* reset : {"\x1b[39m", "\x1b[49m", "\x1b[0m"})
    for (size_t at; (at = lead.find(reset)) != std::string::npos;) lead.erase(at, std::string(reset).size());
  EXPECT_EQ(lead, "") << screen;

  // As after a crash: the archives as found, and a work directory that the next run refuses.
  EXPECT_EQ(area.Read("files/A.ZIP"), a);
  EXPECT_EQ(area.Read("files/B.ZIP"), b);
  EXPECT_FALSE(area.Exists("files/A.LZH"));
  ASSERT_TRUE(fs::exists(area.Path("files/TEMPMVX/README.TXT")));
  e2e::Result next = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
  EXPECT_EQ(next.exitCode, 11);
  EXPECT_NE(area.Read("files/MORVEL.log").find("TEMPMVX is not empty: left by an earlier run"), std::string::npos);
  EXPECT_FALSE(area.Exists("files/A.LZH"));
}

// An unpacker that asks for a password finds no terminal to ask on: the archive is kept as
// found and logged, the run goes on and ends by itself.
TEST_F(TerminalTest, APasswordProtectedArchiveNeverWaitsOnTheTerminal) {
  fs::create_directories(area.Path("files"));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  area.Write("files/SECRET.TXT", "locked away");
  e2e::MustRun({"/usr/bin/zip", "-q", "-P", "secret", "LOCKED.ZIP", "SECRET.TXT"}, area.Path("files"));
  fs::remove(area.Path("files/SECRET.TXT"));
  e2e::MakeArchive('Z', area.Path("files/GOOD.ZIP"), e2e::SampleTree(false));
  std::string locked = area.Read("files/LOCKED.ZIP");
  env = {{"TMUX", e2e::kUnset}, {"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}, {"MORVEL_AFTER_TMUX", socket}};
  e2e::Result r = Tmux({"new-session", "-d", "-s", "mv", "-x", "80", "-y", "25", "-c", area.Path("files"),
                        e2e::BuildDir() + "/after_cmd", e2e::Morvel()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(Tmux({"wait-for", "ended"}).exitCode, 0);
  std::string pane = Tmux({"capture-pane", "-p", "-t", "mv"}).output;
  Tmux({"wait-for", "-S", "release"});
  EXPECT_NE(pane.find("AFTER MORVEL: exit 0"), std::string::npos) << pane;
  EXPECT_EQ(area.Read("files/LOCKED.ZIP"), locked);
  EXPECT_FALSE(area.Exists("files/LOCKED.LZH"));
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/GOOD.LZH")) == e2e::SampleTree(false));
  std::string log = area.Read("files/MORVEL.log");
  EXPECT_NE(log.find("LOCKED.ZIP could not be unpacked (archiver exit code 1), kept as found\r\n"), std::string::npos)
      << log;
}

TEST_F(TerminalTest, ATerminalSmallerThanTheScreenGetsTheTranscript) {
  fs::create_directories(area.Path("files"));
  area.Write("tmux.conf", "set -s exit-empty off\n");  // one server for every case
  env = {{"TMUX", e2e::kUnset}, {"MORVEL_AFTER_TMUX", socket}, {"MORVEL_SCAN_DB", e2e::EicarDatabaseFile()}};
  struct Case {
    int columns, rows;
    bool live;
  } cases[] = {{60, 20, false}, {80, 24, false}, {79, 25, false}, {80, 25, true}, {100, 40, true}};
  for (const Case& c : cases) {
    std::string size = std::to_string(c.columns) + " by " + std::to_string(c.rows);
    SCOPED_TRACE(size);
    std::string session = "s" + std::to_string(c.columns) + "x" + std::to_string(c.rows);
    e2e::Result r = Tmux({"-f", area.Path("tmux.conf"), "new-session", "-d", "-s", session, "-x", std::to_string(c.columns),
                          "-y", std::to_string(c.rows), "-c", area.Path("files"), e2e::BuildDir() + "/after_cmd",
                          e2e::Morvel()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(Tmux({"wait-for", "ended"}).exitCode, 0);
    std::string pane = Tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", session}).output;
    Tmux({"wait-for", "-S", "release"});
    EXPECT_NE(pane.find("AFTER MORVEL: exit 0"), std::string::npos) << pane;
    std::string why = "Morvel: this terminal is " + size +
                      ", smaller than the 80 by 25 screen; a plain transcript follows instead.\n";
    if (c.live) {
      EXPECT_EQ(pane.find("smaller than"), std::string::npos) << pane;
      EXPECT_NE(pane.find(" \u2502 Morvel V. 1.93 "), std::string::npos) << pane;
    } else {
      EXPECT_EQ(pane.rfind(why + " \u250C\u2500", 0), 0u) << pane;
      EXPECT_NE(pane.find("\n Converting into : LZH             Sound Option is : OFF\n"), std::string::npos) << pane;
      EXPECT_NE(pane.find("\n Thank you for using Morvel V.1.93  \nAFTER MORVEL: exit 0\n"), std::string::npos) << pane;
    }
  }
}

}  // namespace
