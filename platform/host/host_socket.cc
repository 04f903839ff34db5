/*
 * Connects to a service over a UNIX or TCP stream socket, sends bytes and reads replies cut at a
 * delimiter. A connection starts in ConnectLocal, ConnectTcp or Listener::Accept; requests go out
 * through Send or SendWithFile, and ReadUntil keeps what it read too far in pending_ for its next
 * call. InputFile supplies a descriptor checked to be a regular file, which SendWithFile can pass
 * along. Errors are turned into text before the descriptor is closed, since closing may change
 * errno.
 */
#include "platform/host/host_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A service that stops reading without closing must not hold a sender for ever.
void LimitSendWait(int fd) {
  // The limit holds for each blocked send, not for a whole message; when it runs out, send fails
  // with EAGAIN. It is set after connecting, so connect does not come under it.
  timeval limit{kSendTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

bool InputFile::Open(const std::string& path, std::string* error) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it changes nothing for a file.
  fd_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // O_NOFOLLOW fails with ELOOP when the last part of the path is a link; links in the directories
  // before it are still followed.
  if (fd_ < 0) {
    *error = errno == ELOOP ? path + ": is a link" : Reason(path);
    return false;
  }
  struct stat st;
  // Asked of the open descriptor, not of the path, so the answer holds for the very file that will
  // be read even if the name is replaced meanwhile.
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    close(fd_);
    fd_ = -1;
    return false;
  }
  // The flag belongs to the open file itself, so a process that gets the descriptor through
  // SendWithFile would see it too.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

long InputFile::Read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(fd_, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

Socket::~Socket() { Close(); }

void Socket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  tcp_ = false;
  // Bytes left from the old connection would otherwise be taken as the start of a reply on the
  // next one.
  pending_.clear();
}

bool Socket::ConnectLocal(const std::string& path, std::string* error) {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // 107 characters and the closing null just fill the 108 bytes Linux gives sun_path.
  static_assert(kMaxSocketPath < sizeof address.sun_path);
  if (path.size() > kMaxSocketPath) {
    *error = path + ": too long for a socket path";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    *error = Reason("cannot connect to " + path);
    Close();
    return false;
  }
  LimitSendWait(fd_);
  return true;
}

bool Socket::ConnectTcp(const std::string& hostName, const std::string& port, std::string* error) {
  Close();
  std::string name = hostName == "localhost" ? "127.0.0.1" : hostName;
  sockaddr_storage address{};
  socklen_t size = 0;
  char* end = nullptr;
  unsigned long number = std::strtoul(port.c_str(), &end, 10);
  // "80x" leaves end at the x and is refused, as are 0 and 65536; a number too large for strtoul
  // comes back as ULONG_MAX and fails the range check.
  if (port.empty() || *end || number == 0 || number > 65535) {
    *error = "not a port number: " + port;
    return false;
  }
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, name.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(number));
    size = sizeof *v4;
  } else if (inet_pton(AF_INET6, name.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(number));
    size = sizeof *v6;
  } else {
    *error = "not a numeric address or localhost: " + hostName;
    return false;
  }
  fd_ = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    *error = Reason("cannot connect to " + hostName + ":" + port);
    Close();
    return false;
  }
  LimitSendWait(fd_);
  // A request goes out in several small writes; waiting to merge them (Nagle) would
  // meet the peer's delayed acknowledgement and cost 40 ms a file.
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  tcp_ = true;
  return true;
}

bool Socket::Send(const std::string& bytes, std::string* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = Reason("cannot send");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Socket::SendWithFile(const std::string& bytes, const InputFile& file, std::string* error) {
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  int fd = file.Descriptor();
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t n;
  do n = sendmsg(fd_, &message, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    *error = Reason("cannot pass the file");
    return false;
  }
  // The descriptor went with the first byte; the rest, if any, follows plainly.
  return Send(bytes.substr(static_cast<size_t>(n)), error);
}

bool Socket::ReadUntil(char delimiter, size_t maxBytes, int timeoutMs, std::string* text,
                       std::string* error) {
  for (;;) {
    // The limit counts the text without its delimiter: with maxBytes 4 and a newline as delimiter,
    // "abcd" and a newline pass, "abcde" fails. What follows the delimiter stays pending, so the
    // next call may return without reading the socket.
    size_t end = pending_.find(delimiter);
    if (end != std::string::npos && end <= maxBytes) {
      *text = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (pending_.size() > maxBytes) {
      *error = "a reply longer than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    pollfd wait{fd_, POLLIN, 0};
    // The wait starts anew after each arrival, so timeoutMs bounds a silence, not the whole reply.
    int ready = poll(&wait, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      *error = "no reply within " + std::to_string(timeoutMs / 1000) + " s";
      return false;
    }
    // Acknowledge at once: a peer that sends its replies in small writes without TCP_NODELAY
    // (clamd) holds each one back until the one before it is acknowledged.
    int on = 1;
    // Linux may leave quick acknowledgement by itself, so it is asked for again before each read.
    if (tcp_) setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    char buffer[4096];
    ssize_t n = ready < 0 ? -1 : recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Reason("cannot read the reply");
      return false;
    }
    if (n == 0) {
      *error = pending_.empty() ? "the connection was closed" : "the connection was closed after \"" + pending_ + "\"";
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

Listener::~Listener() { Close(); }

void Listener::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool Listener::ListenLocal(const std::string& path, std::string* error) {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() > kMaxSocketPath) {
    *error = path + ": too long for a socket path";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // bind fails when the path already exists, and Close leaves the socket file in place, so the
  // caller has to remove it before listening there again.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 4) != 0) {
    *error = "cannot listen on " + path + ": " + std::strerror(errno);
    Close();
    return false;
  }
  return true;
}

bool Listener::Accept(Socket* connection, std::string* error) {
  // Closed before accepting, so after a failure the caller holds no old connection.
  connection->Close();
  int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    *error = std::string("accept: ") + std::strerror(errno);
    return false;
  }
  connection->fd_ = fd;
  return true;
}

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // Port 0 in the address lets the kernel pick a free port, and getsockname reads back which.
  // Closing the socket gives it up, so another process may take it before the caller does.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

}  // namespace host
