#include "clamd/clamd_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/host/host_daemon.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_env.h"
#include "platform/host/host_socket.h"
#include "platform/host/host_tree.h"

namespace clamd {

namespace {

constexpr int kPingMs = 10000;
constexpr int kRefusalMs = 2000;  // a reason left behind by a daemon that stopped reading
constexpr size_t kReplyMax = 4096;
constexpr size_t kChunk = 64 * 1024;
// Requests at a time in one session: a small upload's files all at once, and no more than
// a daemon's default thread pool (MaxThreads 10) can take without queueing.
constexpr size_t kInFlight = 8;
constexpr int kAttempts = 2;

bool StartsWith(const std::string& text, const std::string& lead) { return text.rfind(lead, 0) == 0; }

bool Connect(const Address& address, host::Socket* socket, std::string* error) {
  return address.IsLocal() ? socket->ConnectLocal(address.socketPath, error)
                           : socket->ConnectTcp(address.host, address.port, error);
}

std::vector<std::string> LinesOf(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// "LibClamAV Error: cli_loaddbdir: No supported ..." and "ERROR: Can't open ..." say
// their text after the lead; a library function's name before it tells an operator nothing.
std::string ErrorText(const std::string& line) {
  std::string text;
  for (const char* lead : {"LibClamAV Error: ", "ERROR: "})
    if (StartsWith(line, lead)) text = line.substr(std::string(lead).size());
  if (text.empty()) return "";
  size_t colon = text.find(": ");
  bool function = colon != std::string::npos && colon > 0 &&
                  std::all_of(text.begin(), text.begin() + static_cast<long>(colon), [](unsigned char c) {
                    return std::isalnum(c) || c == '_' || c == '(' || c == ')';
                  });
  return function ? text.substr(colon + 2) : text;
}

std::string ErrorsOf(const std::vector<std::string>& lines, int count) {
  std::vector<std::string> errors;
  for (const std::string& line : lines) {
    std::string text = ErrorText(line);
    if (!text.empty() && (errors.empty() || errors.back() != text)) errors.push_back(text);
  }
  std::string joined;
  for (size_t i = errors.size() > static_cast<size_t>(count) ? errors.size() - count : 0; i < errors.size(); ++i)
    joined += (joined.empty() ? "" : "; ") + errors[i];
  return joined;
}

// A file to scan and, once the daemon answered or gave up on it, its verdict.
struct Request {
  std::string path;
  Reply reply;
  int attempts = 0;
  bool done = false;
  int limitSeconds = kScanLimitSeconds;
  std::chrono::steady_clock::time_point deadline;
};

// The number of a session's reply, the digits before ": ", or -1.
int ReplyId(const std::string& reply) {
  size_t colon = reply.find(": ");
  if (colon == 0 || colon == std::string::npos || colon > 9) return -1;
  if (!std::all_of(reply.begin(), reply.begin() + static_cast<long>(colon),
                   [](unsigned char c) { return std::isdigit(c); }))
    return -1;
  return std::stoi(reply.substr(0, colon));
}

// One IDSESSION with up to kInFlight requests at a time: the daemon scans them on as many
// of its threads and answers each as it is done. Any failure closes the connection; the
// requests it left unanswered go again on a new one, each at most kAttempts times in all.
class Session {
 public:
  Session(const Address& address, std::vector<Request>* requests) : address_(address), requests_(*requests) {
    for (size_t i = 0; i < requests_.size(); ++i) pending_.push_back(i);
  }
  ~Session() {
    std::string ignored;
    // The daemon ends a session it hears no more of as well: an unsent END is no loss.
    if (socket_.IsOpen()) static_cast<void>(socket_.Send(std::string("zEND", 5), &ignored));
  }

  void Run() {
    while (!pending_.empty() || !inFlight_.empty()) {
      if (!socket_.IsOpen() && !Open()) return;
      while (socket_.IsOpen() && inFlight_.size() < kInFlight && !pending_.empty()) Send();
      if (!inFlight_.empty() && socket_.IsOpen()) ReceiveOrTimeOut();
    }
  }

 private:
  bool Open() {
    id_ = 0;
    std::string error;
    if (Connect(address_, &socket_, &error) && socket_.Send(std::string("zIDSESSION", 11), &error)) return true;
    socket_.Close();
    // No request after this would reach the daemon either: the first one waiting says why.
    size_t first = pending_.front();
    Fail(first, error);
    pending_.clear();
    return false;
  }

  void Send() {
    size_t index = pending_.front();
    pending_.pop_front();
    host::InputFile file;
    std::string error;
    if (!file.Open(requests_[index].path, &error)) return Fail(index, error);
    ++requests_[index].attempts;
    requests_[index].deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(requests_[index].limitSeconds);
    inFlight_[++id_] = index;
    Sending sent = address_.IsLocal() ? Pass(file, &error) : Stream(file, &error);
    if (sent == Sending::Done) return;
    if (sent == Sending::FileFailed) {
      inFlight_.erase(id_);
      Fail(index, error);
    } else {
      // A daemon that refuses a stream says why before it closes: that reply counts.
      while (!inFlight_.empty() && Receive(kRefusalMs)) {
      }
    }
    Lose(error);
  }

  // Waits for a reply until the first request in flight is past its limit; then every
  // request past its own fails, and the session ends.
  void ReceiveOrTimeOut() {
    auto first = std::chrono::steady_clock::time_point::max();
    for (auto& entry : inFlight_) first = std::min(first, requests_[entry.second].deadline);
    // Rounded up: a wait that ends short of the limit would look like a lost connection.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
    std::string text, error;
    if (socket_.ReadUntil('\0', kReplyMax, static_cast<int>(std::max<long>(1, left.count())), &text, &error)) {
      Take(text);
      return;
    }
    auto now = std::chrono::steady_clock::now();
    if (now < first) return Lose(error);
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
      if (requests_[it->second].deadline > now) {
        ++it;
        continue;
      }
      Fail(it->second, NoAnswerText(requests_[it->second].limitSeconds));
      it = inFlight_.erase(it);
    }
    Lose("");
  }

  // Takes one reply; false when the connection is lost.
  bool Receive(int waitMs) {
    std::string text, error;
    if (!socket_.ReadUntil('\0', kReplyMax, waitMs, &text, &error)) {
      Lose(error);
      return false;
    }
    return Take(text);
  }

  // Matches a reply to its request; false, the connection closed, unless it was an answer.
  bool Take(const std::string& text) {
    auto it = inFlight_.find(ReplyId(text));
    if (it == inFlight_.end()) {
      Lose("an answer to no request made: \"" + text + "\"");
      return false;
    }
    size_t index = it->second;
    Reply reply = ParseReply(text, it->first, !address_.IsLocal());
    inFlight_.erase(it);
    requests_[index].reply = reply;
    requests_[index].done = true;
    if (reply.verdict != Verdict::Failure) return true;  // an answer, if not a clean one
    Lose(reply.text);
    return false;
  }

  // Closes the connection; what it left unanswered waits for the next, in the same order.
  void Lose(const std::string& error) {
    socket_.Close();
    for (auto it = inFlight_.rbegin(); it != inFlight_.rend(); ++it) {
      if (requests_[it->second].attempts < kAttempts)
        pending_.push_front(it->second);
      else
        Fail(it->second, error.empty() ? "the connection was closed" : error);
    }
    inFlight_.clear();
  }

  void Fail(size_t index, const std::string& why) {
    requests_[index].reply = Reply{Verdict::Failure, why};
    requests_[index].done = true;
  }

  enum class Sending { Done, SocketFailed, FileFailed };
  Sending Pass(const host::InputFile& file, std::string* error) {
    bool sent = socket_.Send(std::string("zFILDES", 8), error) &&
                socket_.SendWithFile(std::string(1, '\0'), file, error);
    return sent ? Sending::Done : Sending::SocketFailed;
  }
  // INSTREAM: chunks of a 4-byte big-endian length and the bytes, a zero length at the end.
  Sending Stream(host::InputFile& file, std::string* error) {
    if (!socket_.Send(std::string("zINSTREAM", 10), error)) return Sending::SocketFailed;
    std::string chunk(kChunk + 4, '\0');
    for (;;) {
      long n = file.Read(chunk.data() + 4, kChunk);
      if (n < 0) {
        *error = "cannot read the file";
        return Sending::FileFailed;
      }
      for (int i = 0; i < 4; ++i) chunk[i] = static_cast<char>((static_cast<uint32_t>(n) >> (24 - 8 * i)) & 0xFF);
      if (!socket_.Send(chunk.substr(0, 4 + static_cast<size_t>(n)), error)) return Sending::SocketFailed;
      if (n == 0) return Sending::Done;
    }
  }

  Address address_;
  std::vector<Request>& requests_;
  host::Socket socket_;
  std::deque<size_t> pending_;
  std::map<int, size_t> inFlight_;  // by the request's id in this session
  int id_ = 0;
};

// Every regular file at or below `path`, in name order; links and devices left out.
bool Collect(const std::string& path, std::vector<std::string>* files, std::string* error) {
  std::string reason;
  dos::HostStat st = dos::StatHost(path, false, &reason);
  if (st.kind == dos::HostKind::kNone) {
    *error = path + ": " + reason;
    return false;
  }
  if (st.kind == dos::HostKind::kFile) files->push_back(path);
  if (st.kind != dos::HostKind::kDirectory) return true;
  std::vector<dos::HostTreeFile> below;
  if (!dos::ListHostFiles(path, &below, error)) return false;
  for (const dos::HostTreeFile& file : below) files->push_back(file.hostPath);
  return true;
}

}  // namespace

bool ParseAddress(const std::string& text, Address* address) {
  *address = Address{};
  if (text.find('/') != std::string::npos) {
    address->socketPath = text;
    return true;
  }
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string port = text.substr(colon + 1);
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
  address->host = text.substr(0, colon);
  address->port = port;
  return true;
}

std::string LocalSocketOf(const std::string& confPath) {
  std::ifstream in(confPath);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    size_t cut = line.find_first_of(" \t", start);
    if (cut == std::string::npos || line.substr(start, cut - start) != "LocalSocket") continue;
    size_t value = line.find_first_not_of(" \t", cut);
    size_t end = line.find_last_not_of(" \t\r");
    if (value != std::string::npos) return line.substr(value, end + 1 - value);
  }
  return "";
}

bool Ping(const Address& address, std::string* error) {
  host::Socket socket;
  std::string reply;
  if (!Connect(address, &socket, error) || !socket.Send(std::string("zPING", 6), error) ||
      !socket.ReadUntil('\0', kReplyMax, kPingMs, &reply, error))
    return false;
  if (reply == "PONG") return true;
  *error = address.Text() + " answered PING with \"" + reply + "\"";
  return false;
}

bool AwaitDaemon(const Address& address, std::string* error) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStartLimitSeconds);
  std::string dir = dos::HostParentDir(address.socketPath);
  for (;;) {
    if (Ping(address, error)) return true;
    if (!address.IsLocal()) return false;
    if (!host::DirectoryHeld(dir)) {
      std::string why = ErrorsInLog(dir);
      bool database = why.find("database") != std::string::npos;
      if (!why.empty())
        *error = std::string("the ClamAV daemon could not ") + (database ? "load its database: " : "start: ") + why;
      return false;
    }
    if (std::chrono::steady_clock::now() >= end) {
      *error = "the ClamAV daemon at " + address.Text() + " did not answer within " +
               std::to_string(kStartLimitSeconds) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Route ChooseDaemon(Address* address, std::string* error) {
  bool found = false;
  std::string named = dos::GetEnv("MORVEL_CLAMD", &found);
  if (found && !named.empty()) {
    std::string lower = named;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower == "off") return Route::Clamscan;
    if (ParseAddress(named, address)) return Route::Daemon;
    *error = "MORVEL_CLAMD names neither a socket path nor host:port: " + named;
    return Route::Invalid;
  }
  if (!dos::GetEnv("MORVEL_SCAN_DB").empty()) return Route::Clamscan;
  std::string conf = dos::GetEnv("MORVEL_CLAMD_CONF", &found);
  std::string socket = LocalSocketOf(found && !conf.empty() ? conf : "/etc/clamav/clamd.conf");
  std::string ignored;
  if (socket.empty() || !ParseAddress(socket, address) || !address->IsLocal() || !Ping(*address, &ignored))
    return Route::Clamscan;
  return Route::Daemon;
}

Reply ParseReply(const std::string& reply, int id, bool streamed) {
  Reply r;
  r.text = reply.empty() ? "an empty reply" : reply;
  std::string lead = std::to_string(id) + ": ";
  if (!StartsWith(reply, lead)) return r;
  std::string rest = reply.substr(lead.size());
  size_t subject = 0;
  if (streamed && StartsWith(rest, "stream: ")) subject = 8;
  if (!streamed && StartsWith(rest, "fd[")) {
    size_t close = rest.find("]: ");
    bool digits = close != std::string::npos && close > 3 &&
                  std::all_of(rest.begin() + 3, rest.begin() + static_cast<long>(close),
                              [](unsigned char c) { return std::isdigit(c); });
    if (digits) subject = close + 3;
  }
  r.text = rest;
  if (subject == 0) return r;
  std::string body = rest.substr(subject);
  const std::string found = " FOUND";
  if (body == "OK") {
    r.verdict = Verdict::Clean;
    r.text.clear();
  } else if (body.size() > found.size() && body.compare(body.size() - found.size(), found.size(), found) == 0) {
    std::string name = body.substr(0, body.size() - found.size());
    r.verdict = FoundVerdict(name, &r.text);
  }
  return r;
}

Verdict FoundVerdict(const std::string& name, std::string* why) {
  *why = name;
  if (StartsWith(name, "Heuristics.Limits.Exceeded")) {
    *why = "not scanned whole, past the scanner's limits (" + name + ")";
    return Verdict::Unscanned;
  }
  if (StartsWith(name, "Heuristics.Encrypted")) {
    *why = "encrypted, not scanned (" + name + ")";
    return Verdict::Unscanned;
  }
  return Verdict::Virus;
}

int ScanLimitSeconds(uint64_t bytes) {
  std::string setting = dos::GetEnv("MORVEL_SCAN_LIMIT");
  int base = kScanLimitSeconds;
  if (!setting.empty() && setting.size() < 7 &&
      std::all_of(setting.begin(), setting.end(), [](unsigned char c) { return std::isdigit(c); }) &&
      std::stoi(setting) > 0)
    base = std::stoi(setting);
  constexpr uint64_t kMiB = 1024 * 1024;
  return base + static_cast<int>(std::min<uint64_t>(bytes / kMiB, 1000000));
}

std::string NoAnswerText(int seconds) { return "the scanner gave no answer in " + std::to_string(seconds) + " s"; }

std::string ErrorsInText(const std::string& text, int count) {
  std::istringstream in(text);
  return ErrorsOf(LinesOf(in), count);
}

std::string ErrorsInLog(const std::string& dir, int count) {
  std::ifstream in(dir + "/" + kLogName);
  return ErrorsOf(LinesOf(in), count);
}

std::string LastLogLines(const std::string& dir, int count) {
  std::ifstream in(dir + "/" + kLogName);
  std::vector<std::string> lines = LinesOf(in);
  std::string joined;
  for (size_t i = lines.size() > static_cast<size_t>(count) ? lines.size() - count : 0; i < lines.size(); ++i)
    joined += (joined.empty() ? "" : " | ") + lines[i];
  return joined;
}

bool Version(const Address& address, std::string* text) {
  host::Socket socket;
  if (!Connect(address, &socket, text) || !socket.Send(std::string("zVERSION", 9), text) ||
      !socket.ReadUntil('\0', kReplyMax, kPingMs, text, text))
    return false;
  if (StartsWith(*text, "ClamAV ")) return true;
  *text = address.Text() + " answered VERSION with \"" + *text + "\"";
  return false;
}

int ScanPaths(const Address& address, const std::vector<std::string>& paths,
              const std::function<void(const std::string&)>& say) {
  std::vector<std::string> files;
  std::string error;
  for (auto& path : paths) {
    if (!Collect(path, &files, &error)) {
      say("scan: " + error);
      return 2;
    }
  }
  std::sort(files.begin(), files.end());  // the paths given may come in a directory's order
  std::vector<Request> requests(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    requests[i].path = files[i];
    uint64_t size = 0;
    // A file whose size cannot be read is given the limit of an empty one.
    static_cast<void>(dos::HostFileSize(files[i], &size));
    requests[i].limitSeconds = ScanLimitSeconds(size);
  }
  Session(address, &requests).Run();
  bool virus = false, failed = false;
  for (auto& request : requests) {
    if (!request.done) continue;  // never sent: the daemon could not be reached
    const Reply& reply = request.reply;
    if (reply.verdict == Verdict::Virus) say(request.path + ": " + reply.text + " FOUND");
    if (reply.verdict == Verdict::Failure || reply.verdict == Verdict::Unscanned)
      say("scan: " + request.path + ": " + reply.text);
    virus |= reply.verdict == Verdict::Virus;
    failed |= reply.verdict == Verdict::Failure || reply.verdict == Verdict::Unscanned;
  }
  return virus ? 1 : failed ? 2 : 0;
}

}  // namespace clamd
