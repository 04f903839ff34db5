#include "clamd/clamd_client.h"

#include <gtest/gtest.h>

#include "testkit/scratch_dir.h"

namespace {

using clamd::Verdict;

TEST(ClamdReply, OnlyOkIsCleanAndOnlyFoundIsAVirus) {
  struct Case {
    const char* reply;
    int id;
    bool streamed;
    Verdict verdict;
    const char* text;
  } cases[] = {
      {"1: fd[10]: OK", 1, false, Verdict::Clean, ""},
      {"7: fd[123]: Eicar-Test-Signature FOUND", 7, false, Verdict::Virus, "Eicar-Test-Signature"},
      {"2: stream: OK", 2, true, Verdict::Clean, ""},
      {"2: stream: Win.Test.EICAR_HDB-1 FOUND", 2, true, Verdict::Virus, "Win.Test.EICAR_HDB-1"},
      {"1: INSTREAM size limit exceeded. ERROR", 1, true, Verdict::Failure, "INSTREAM size limit exceeded. ERROR"},
      {"1: fd[10]: lstat() failed: Permission denied. ERROR", 1, false, Verdict::Failure,
       "fd[10]: lstat() failed: Permission denied. ERROR"},
      {"2: fd[10]: OK", 1, false, Verdict::Failure, "2: fd[10]: OK"},  // another request's answer
      {"1: stream: OK", 1, false, Verdict::Failure, "stream: OK"},      // not what was asked
      {"1: fd[10]: OK", 1, true, Verdict::Failure, "fd[10]: OK"},
      {"1: fd[x]: OK", 1, false, Verdict::Failure, "fd[x]: OK"},
      {"1: fd[10]: FOUND", 1, false, Verdict::Failure, "fd[10]: FOUND"},
      {"1: fd[10]: OK later", 1, false, Verdict::Failure, "fd[10]: OK later"},
      {"fd[10]: OK", 1, false, Verdict::Failure, "fd[10]: OK"},  // outside the session
      {"UNKNOWN COMMAND", 1, false, Verdict::Failure, "UNKNOWN COMMAND"},
      {"PONG", 1, true, Verdict::Failure, "PONG"},
      {"", 1, false, Verdict::Failure, "an empty reply"},
      {"1: fd[10]: Heuristics.Limits.Exceeded.MaxRecursion FOUND", 1, false, Verdict::Unscanned,
       "not scanned whole, past the scanner's limits (Heuristics.Limits.Exceeded.MaxRecursion)"},
      {"3: stream: Heuristics.Encrypted.Zip FOUND", 3, true, Verdict::Unscanned,
       "encrypted, not scanned (Heuristics.Encrypted.Zip)"},
      {"3: stream: Heuristics.Phishing.Email FOUND", 3, true, Verdict::Virus, "Heuristics.Phishing.Email"},
  };
  for (auto& c : cases) {
    clamd::Reply r = clamd::ParseReply(c.reply, c.id, c.streamed);
    EXPECT_EQ(r.verdict, c.verdict) << c.reply;
    EXPECT_EQ(r.text, c.text) << c.reply;
  }
}

// Why a daemon or clamscan did not start, in its own words less the library's function names.
TEST(ClamdErrors, TheLastErrorLinesOfTheOutput) {
  struct Case {
    const char* output;
    const char* words;
  } cases[] = {
      {"LibClamAV Error: cli_loaddbdir: No supported database files found in /var/lib/clamav\n"
       "ERROR: Can't open file or directory\n",
       "No supported database files found in /var/lib/clamav; Can't open file or directory"},
      {"LibClamAV Error: Problem parsing database at line 1\nLibClamAV Error: Can't load /db/BAD.NDB: "
       "Malformed database\nERROR: Malformed database\n",
       "Can't load /db/BAD.NDB: Malformed database; Malformed database"},
      {"LibClamAV Error: cl_load(): No such file or directory: /nonexist\r\n",
       "No such file or directory: /nonexist"},
      {"Limits: Global time limit set to 120000 milliseconds.\n", ""},
  };
  for (auto& c : cases) EXPECT_EQ(clamd::ErrorsInText(c.output), c.words) << c.output;
}

TEST(ClamdAddress, SocketPathOrHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* socket;
    const char* host;
    const char* port;
  } cases[] = {
      {"/run/clamav/clamd.ctl", true, "/run/clamav/clamd.ctl", "", ""},
      {"sock/clamd.sock", true, "sock/clamd.sock", "", ""},
      {"127.0.0.1:3310", true, "", "127.0.0.1", "3310"},
      {"localhost:3310", true, "", "localhost", "3310"},
      {"::1:3310", true, "", "::1", "3310"},
      {"localhost", false, "", "", ""},
      {"localhost:", false, "", "", ""},
      {":3310", false, "", "", ""},
      {"localhost:33a", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (auto& c : cases) {
    clamd::Address a;
    EXPECT_EQ(clamd::ParseAddress(c.text, &a), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(a.socketPath, c.socket) << c.text;
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.Text(), c.text);
  }
}

TEST(ClamdConfig, LocalSocketOfTheSystemDaemon) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  struct Case {
    const char* text;
    const char* socket;
  } cases[] = {
      {"#Automatically Generated\nLocalSocket /var/run/clamav/clamd.ctl\nFixStaleSocket true\n",
       "/var/run/clamav/clamd.ctl"},
      {"  LocalSocket\t/run/a b.sock  \r\n", "/run/a b.sock"},
      {"#LocalSocket /commented\nTCPSocket 3310\n", ""},
      {"LocalSocketMode 666\nLocalSocketGroup clamav\n", ""},
      {"", ""},
  };
  for (auto& c : cases) {
    t.Write("clamd.conf", c.text);
    EXPECT_EQ(clamd::LocalSocketOf(t.path + "/clamd.conf"), c.socket) << c.text;
  }
  EXPECT_EQ(clamd::LocalSocketOf(t.path + "/missing.conf"), "");
}

}  // namespace
