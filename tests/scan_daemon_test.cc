// The scanner stand-in through ClamAV daemons of the test's own: files passed over a UNIX
// socket or streamed over TCP, the daemon chosen by the environment, and every way a
// daemon can fail a scan, none of which is ever clean.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/host/host_file.h"
#include "platform/host/host_socket.h"
#include "testkit/e2e.h"
#include "tests/test_daemon.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;

struct ScanDaemonTest : testing::Test {
  Area area;
  void SetUp() override {
    if (!e2e::ClamdInstalled()) GTEST_SKIP() << "clamd is not installed at " << e2e::kClamd;
    area.Write("db/EICAR.NDB", e2e::EicarDatabase());
    area.Write("bad/BAD.NDB", "this is no signature\n");
    area.Write("outside/EICAR.COM", e2e::Eicar());
    area.Write("clean/A.TXT", "nothing here");
    area.Write("clean/Sub/B.BIN", e2e::Noise(300000));
    fs::create_symlink(area.Path("outside/EICAR.COM"), area.Path("clean/LINK.COM"));
    ASSERT_TRUE(dos::MakeFifo(area.Path("clean/FIFO")));
    area.Write("flat/A.TXT", "nothing here");
    area.Write("flat/EICAR.COM", e2e::Eicar());
    area.Write("deep/Sub/Deeper/EICAR.COM", e2e::Eicar());
    area.Write("big/BIG.BIN", e2e::Noise(5000));
    area.Write("one/A.TXT", "nothing here");
    for (int i = 10; i < 30; ++i)  // more files than are asked about at a time
      area.Write("many/F" + std::to_string(i) + ".COM", i % 8 == 3 ? e2e::Eicar() : "clean " + std::to_string(i));
    fs::create_directories(area.Path("empty"));
    fs::create_directories(area.Path("nobin"));
  }
  e2e::Result Scan(const std::string& dir, std::map<std::string, std::string> env) {
    return e2e::RunProgram({e2e::Dosbin("scan"), e2e::DosPath(area.Path(dir)) + "\\*.*", "/A"}, area.path, env);
  }
  void Start(e2e::TestDaemon* daemon, const std::string& name, bool tcp, const std::string& extra = "",
             const std::string& db = "db") {
    std::string error;
    ASSERT_TRUE(daemon->Start(area.Path(name), area.Path(db), tcp, extra, &error)) << error;
  }
};

TEST_F(ScanDaemonTest, VerdictThroughEitherSocket) {
  for (bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "TCP, streamed" : "UNIX socket, passed");
    e2e::TestDaemon daemon;
    Start(&daemon, tcp ? "tcp" : "local", tcp);
    struct Case {
      const char* dir;
      int verdict;
    } cases[] = {{"clean", 0}, {"empty", 0}, {"flat", 1}, {"deep", 1}};
    for (auto& c : cases) {
      e2e::Result r = Scan(c.dir, {{"MORVEL_CLAMD", daemon.address}});
      EXPECT_EQ(r.exitCode, c.verdict) << c.dir << "\n" << r.output;
      if (c.verdict == 1) {
        EXPECT_NE(r.output.find("EICAR.COM: Morvel-Test-Eicar.UNOFFICIAL FOUND\n"), std::string::npos) << r.output;
      }
    }
    // Each virus of a session's many requests is said, in name order.
    e2e::Result r = Scan("many", {{"MORVEL_CLAMD", daemon.address}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    size_t at = 0;
    for (auto name : {"F11.COM", "F19.COM", "F27.COM"}) {
      at = r.output.find(std::string(name) + ": Morvel-Test-Eicar.UNOFFICIAL FOUND\n", at);
      EXPECT_NE(at, std::string::npos) << name << "\n" << r.output;
    }
    EXPECT_EQ(r.output.find("F10.COM:"), std::string::npos) << r.output;
  }
}

TEST_F(ScanDaemonTest, FailuresAreNeverClean) {
  e2e::TestDaemon dead, deadTcp, limited, unloadable;
  Start(&dead, "dead", false);
  Start(&deadTcp, "deadtcp", true);
  dead.Kill();
  deadTcp.Kill();
  Start(&limited, "limited", true, "StreamMaxLength 1K\n");
  std::string error;
  ASSERT_TRUE(unloadable.Start(area.Path("unloadable"), area.Path("bad"), false, "", &error, false)) << error;
  ASSERT_TRUE(fs::exists(dead.address));  // a socket file with nobody behind it
  struct Case {
    std::string clamd, dir, says;
  } cases[] = {
      {dead.address, "flat", "cannot connect to " + dead.address + ": Connection refused"},
      {area.Path("nowhere/clamd.sock"), "clean", "No such file or directory"},
      {deadTcp.address, "clean", "Connection refused"},
      // The daemon says why before it closes, but under load the close can come first
      // (a reset that loses its reply): the file is named as failed either way.
      {limited.address, "big", "BIG.BIN"},
      {unloadable.address, "clean", "the ClamAV daemon could not load its database: "},
      {unloadable.address, "clean", "Malformed database"},
      {"nonsense", "clean", "MORVEL_CLAMD names neither a socket path nor host:port: nonsense"},
  };
  for (auto& c : cases) {
    e2e::Result r = Scan(c.dir, {{"MORVEL_CLAMD", c.clamd}});
    EXPECT_EQ(r.exitCode, 2) << c.clamd << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // Beside a file it refuses, a virus is still found.
  area.Write("big/EICAR.COM", e2e::Eicar());
  EXPECT_EQ(Scan("big", {{"MORVEL_CLAMD", limited.address}}).exitCode, 1);
}

// Unless MORVEL_CLAMD names one, the system's daemon (the LocalSocket of its clamd.conf)
// scans when it answers and the scan has no database of its own; else clamscan does.
// No clamscan on PATH tells the two apart.
TEST_F(ScanDaemonTest, WhichDaemonScans) {
  e2e::TestDaemon system;
  Start(&system, "system", false);
  area.Write("clamd.conf", "# as Debian writes it\nFixStaleSocket true\nLocalSocket " + system.address + "\n");
  area.Write("dead.conf", "LocalSocket " + area.Path("nowhere/clamd.sock") + "\n");
  struct Case {
    std::map<std::string, std::string> env;
    int verdict;
  } cases[] = {
      {{{"MORVEL_CLAMD_CONF", area.Path("clamd.conf")}}, 1},
      {{{"MORVEL_CLAMD_CONF", area.Path("clamd.conf")}, {"MORVEL_CLAMD", "off"}}, 2},
      {{{"MORVEL_CLAMD_CONF", area.Path("clamd.conf")}, {"MORVEL_SCAN_DB", area.Path("db/EICAR.NDB")}}, 2},
      {{{"MORVEL_CLAMD_CONF", area.Path("dead.conf")}}, 2},
      {{{"MORVEL_CLAMD_CONF", area.Path("missing.conf")}, {"MORVEL_CLAMD", system.address}}, 1},
  };
  for (auto& c : cases) {
    c.env["PATH"] = area.Path("nobin");
    e2e::Result r = Scan("flat", c.env);
    EXPECT_EQ(r.exitCode, c.verdict) << r.output;
    if (c.verdict == 2) {
      EXPECT_NE(r.output.find("scan: clamscan is not installed"), std::string::npos) << r.output;
    }
  }
}

// A peer on a UNIX socket that answers PING, then in each of `sessions` connections takes
// the session's first request and answers it with `answer`, or closes when that is empty;
// then it stops listening, so that a further connection is refused.
void Serve(host::Listener* listener, const std::string& answer, int sessions) {
  for (int connection = 0; connection <= sessions; ++connection) {
    host::Socket peer;
    std::string error, got;
    if (!listener->Accept(&peer, &error)) break;
    // The request and its NUL; for FILDES then the NUL byte that carries the descriptor.
    const std::string request = connection == 0 ? "zPING" : "zFILDES";
    while (got != request && peer.ReadUntil('\0', 256, 5000, &got, &error)) {
    }
    // The peer answers whatever came: the client under test is what the test judges.
    if (connection > 0) static_cast<void>(peer.ReadUntil('\0', 1, 5000, &got, &error));
    std::string reply = connection == 0 ? std::string("PONG", 5) : answer;
    if (!reply.empty()) static_cast<void>(peer.Send(reply, &error));
  }
  listener->Close();
}

// A request the daemon left unanswered is sent once more on a new connection; a second
// failure is the file's.
TEST_F(ScanDaemonTest, AnyOtherAnswerOrADroppedConnectionFails) {
  struct Case {
    std::string answer;
    int verdict;
    int sessions;
  } cases[] = {
      {std::string("1: fd[7]: OK", 13), 0, 1},  // the peer speaks well enough
      {"", 2, 2},
      {std::string("2: fd[7]: OK", 13), 2, 2},
      {std::string("1: fd[7]: PERHAPS", 18), 2, 1},  // an answer, if not OK: not asked again
      {std::string("1: fd[7]: OK"), 2, 2},           // no end to the reply before the close
      {"", 2, 0},  // PING answered, then every connection refused
  };
  std::string path = area.Path("peer.sock");
  for (auto& c : cases) {
    SCOPED_TRACE(c.answer);
    host::Listener listener;
    std::string error;
    ASSERT_TRUE(listener.ListenLocal(path, &error)) << error;
    std::thread peer(Serve, &listener, c.answer, c.sessions);
    e2e::Result r = Scan("one", {{"MORVEL_CLAMD", path}});
    peer.join();
    fs::remove(path);
    EXPECT_EQ(r.exitCode, c.verdict) << r.output;
  }
}

// clamscan scans with the run's limits and alerts: what it did not look at whole fails the
// scan, with its reason, and is never clean; a virus beside it is still found.
TEST_F(ScanDaemonTest, ClamscanSaysWhatItDidNotLookAt) {
  std::string inner = e2e::NestedZip("EICAR.COM", e2e::Eicar(), 19);  // past --max-recursion=17
  area.Write("nested/DEEP.ZIP", inner);
  area.Write("nested/README.TXT", "clean");
  std::map<std::string, std::string> env{{"MORVEL_CLAMD", "off"}, {"MORVEL_SCAN_DB", area.Path("db/EICAR.NDB")}};
  e2e::Result r = Scan("nested", env);
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("DEEP.ZIP: not scanned whole, past the scanner's limits "
                          "(Heuristics.Limits.Exceeded.MaxRecursion)"),
            std::string::npos)
      << r.output;
  area.Write("nested/EICAR.COM", e2e::Eicar());
  EXPECT_EQ(Scan("nested", env).exitCode, 1);
}

// A daemon started a moment ago may still be loading: the scan waits for it.
TEST_F(ScanDaemonTest, WaitsForADaemonStillLoading) {
  e2e::TestDaemon daemon;
  std::string error;
  ASSERT_TRUE(daemon.Start(area.Path("late"), area.Path("db"), false, "", &error, false)) << error;
  e2e::Result r = Scan("deep", {{"MORVEL_CLAMD", daemon.address}});
  EXPECT_EQ(r.exitCode, 1) << r.output;
}

}  // namespace
