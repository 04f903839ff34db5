// A client of the ClamAV daemon (clamd), speaking its protocol itself: which daemon a
// scan goes to, waiting for one that is still loading, and the verdict on a set of files.
// The protocol facts and their source are in clamd/CLAMD.md.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace clamd {

// A daemon that a run starts for itself keeps these in one private directory, and holds
// that directory's lock for as long as it lives.
inline const char kSocketName[] = "clamd.sock";
inline const char kConfigName[] = "clamd.conf";
inline const char kLogName[] = "clamd.log";  // its standard output and error
// How long a scan waits for a daemon that is still loading its database.
constexpr int kStartLimitSeconds = 120;

// Where a daemon listens: a UNIX socket, or a TCP host and port.
struct Address {
  std::string socketPath;  // not empty: a UNIX socket
  std::string host, port;
  bool IsLocal() const { return !socketPath.empty(); }
  std::string Text() const { return IsLocal() ? socketPath : host + ":" + port; }
};

// A text holding '/' is a socket path; "host:port", the port all digits, a TCP address.
bool ParseAddress(const std::string& text, Address* address);

// The LocalSocket that the clamd configuration file at `confPath` names, or "".
std::string LocalSocketOf(const std::string& confPath);

// True when the daemon answers PING with PONG.
bool Ping(const Address& address, std::string* error);

// Pings the daemon until it answers, for as long as its socket's directory is held (a
// daemon started for the run that is still loading) and at most kStartLimitSeconds.
bool AwaitDaemon(const Address& address, std::string* error);

// Which daemon a scan goes to, by the environment: MORVEL_CLAMD names one ("off": none);
// else, unless MORVEL_SCAN_DB names a database of its own, the system's daemon (the
// LocalSocket of MORVEL_CLAMD_CONF, by default /etc/clamav/clamd.conf) when it answers.
enum class Route { Clamscan, Daemon, Invalid };
Route ChooseDaemon(Address* address, std::string* error);

// Unscanned: the daemon answered, but did not look at all of the file (a limit of its
// own exceeded, or an encrypted archive): never clean, and no virus either.
enum class Verdict { Clean, Virus, Failure, Unscanned };
struct Reply {
  Verdict verdict = Verdict::Failure;
  std::string text;  // the virus name, or what went wrong
};
// The daemon's answer to request `id` of a session about a file passed (FILDES) or
// streamed (INSTREAM): OK, a virus FOUND, or anything else, which is a failure.
Reply ParseReply(const std::string& reply, int id, bool streamed);
// What a verdict of `name` FOUND means: a virus, or (Heuristics.Limits.Exceeded.*,
// Heuristics.Encrypted.*) a file the scanner did not look at whole, said in `why`.
Verdict FoundVerdict(const std::string& name, std::string* why);

// How long a scan of `bytes` may take before it counts as failed: MORVEL_SCAN_LIMIT
// seconds (default kScanLimitSeconds) and one more for every whole MiB.
constexpr int kScanLimitSeconds = 150;
int ScanLimitSeconds(uint64_t bytes);
// The failure past that limit.
std::string NoAnswerText(int seconds);

// The last `count` lines of a daemon's output in `dir` that report an error, the name
// of the library function that said it left out: in the daemon's own words why it did
// not start or stopped.
std::string ErrorsInLog(const std::string& dir, int count = 2);
// The same, of any text (clamscan's output).
std::string ErrorsInText(const std::string& text, int count = 2);
// The last `count` lines of the daemon's output in `dir`, joined with " | ".
std::string LastLogLines(const std::string& dir, int count);

// True when the daemon answers VERSION as a ClamAV daemon does ("ClamAV 1.4.6/..."); the
// reply, or why not, in `text`.
bool Version(const Address& address, std::string* text);

// Scans every regular file at or below each host path, links and devices never followed
// or sent: through a UNIX socket by passing the open file, through TCP by streaming it.
// `say` gets one line per virus and per failure. Answers 0 clean, 1 a virus found (even
// when something else failed), 2 a failure: a file the daemon refused or could not read,
// a dropped connection, any reply that is not OK or FOUND.
int ScanPaths(const Address& address, const std::vector<std::string>& paths,
              const std::function<void(const std::string&)>& say);

}  // namespace clamd
