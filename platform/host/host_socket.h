// Stream sockets to a local service and the files handed to it: connect to a UNIX socket
// or a TCP address, send bytes (with an open file descriptor riding along, for a service
// on the same machine that reads the file itself), read one delimited reply. Every call
// that can fail answers false and says why in one line; nothing raises SIGPIPE.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// A send that the other end does not take in for this long fails.
constexpr int kSendTimeoutSeconds = 300;
// The longest path a UNIX socket can have.
constexpr size_t kMaxSocketPath = 107;

// A regular file opened for reading, never through a link; closed when dropped.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  // Opens `path` unless it is a link (O_NOFOLLOW) or, once open, anything but a regular
  // file: a FIFO or a device is never waited on or read.
  [[nodiscard]] bool Open(const std::string& path, std::string* error);
  // Up to `size` bytes into `buffer`: the count, 0 at the end, -1 on an error.
  long Read(char* buffer, size_t size);
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// One connected stream socket; closed when dropped.
class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool IsOpen() const { return fd_ >= 0; }

  // A UNIX socket at the host path `path`.
  [[nodiscard]] bool ConnectLocal(const std::string& path, std::string* error);
  // `host` (a numeric IPv4 or IPv6 address, or localhost) and a numeric `port`.
  [[nodiscard]] bool ConnectTcp(const std::string& host, const std::string& port, std::string* error);
  // Every byte of `bytes`, or false.
  [[nodiscard]] bool Send(const std::string& bytes, std::string* error);
  // `bytes` (at least one) in one message that also passes the descriptor of `file`
  // (SCM_RIGHTS); for a UNIX socket only.
  [[nodiscard]] bool SendWithFile(const std::string& bytes, const InputFile& file, std::string* error);
  // The bytes up to `delimiter`, the delimiter dropped. False when the other end closes
  // first, on an error, when `maxBytes` come without it, or when nothing arrives for
  // `timeoutMs` milliseconds.
  [[nodiscard]] bool ReadUntil(char delimiter, size_t maxBytes, int timeoutMs, std::string* text, std::string* error);
  void Close();

 private:
  friend class Listener;
  int fd_ = -1;
  bool tcp_ = false;
  std::string pending_;  // bytes read past the last delimiter
};

// A listening UNIX socket: a peer of our own that speaks as a daemon would (tests).
class Listener {
 public:
  Listener() = default;
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  [[nodiscard]] bool ListenLocal(const std::string& path, std::string* error);
  // The next connection; false when accepting fails.
  [[nodiscard]] bool Accept(Socket* connection, std::string* error);
  void Close();

 private:
  int fd_ = -1;
};

// A loopback TCP port that was free a moment ago (0 when none could be had).
int FreeLoopbackPort();

}  // namespace host
