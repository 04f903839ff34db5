// ClamAV daemons of a test's own, and the clamd processes a run leaves behind.
#pragma once
#include <string>
#include <vector>

#include "platform/host/host_daemon.h"

namespace e2e {

inline const char kClamd[] = "/usr/sbin/clamd";
// True when clamd is installed; tests that need it skip with a message otherwise.
bool ClamdInstalled();

// A clamd in the directory `dir` (made for it), with the database directory `db`, on a
// UNIX socket or a loopback TCP port, `extra` lines added to its configuration.
struct TestDaemon {
  ~TestDaemon();
  // Starts it and, unless `await` is false, waits until it answers PING. False, with
  // the reason, when it does not.
  bool Start(const std::string& dir, const std::string& db, bool tcp, const std::string& extra,
             std::string* error, bool await = true);
  void Kill();  // SIGKILL and reaped: its socket file stays behind
  std::string dir;
  std::string address;  // for MORVEL_CLAMD: the socket path or 127.0.0.1:port
  host::Daemon daemon;
};

// The clamd processes alive (zombies aside) whose command line names a path below `dir`.
std::vector<int> ClamdsBelow(const std::string& dir);
// Polls /proc until none is left, at most 10 s; true when none is.
bool NoClamdBelow(const std::string& dir);

}  // namespace e2e
