#include "platform/host/handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/host_env.h"

namespace dos {

namespace {

constexpr char kVariable[] = "MORVEL_HANDOVER_FD";
constexpr char kHandedOver = 'H';
constexpr char kTakenBack = 'R';

void CloseEnd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool Say(int fd, char what) {
  for (;;) {
    ssize_t n = ::write(fd, &what, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

HandoverOffer OfferHandover() {
  HandoverOffer offer;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return offer;
  // The starter reads only once the process has ended: whatever one of the programs
  // started holds the writing end open, the reading never waits.
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  offer.readFd = fds[0];
  offer.writeFd = fds[1];
  return offer;
}

std::string HandoverEntry(const HandoverOffer& offer) {
  if (offer.writeFd < 0) return "";
  return std::string(kVariable) + "=" + std::to_string(offer.writeFd) + "," + std::to_string(::getpid());
}

void CloseOfferedEnd(HandoverOffer& offer) { CloseEnd(offer.writeFd); }

bool HandedOver(HandoverOffer& offer) {
  CloseEnd(offer.writeFd);
  char last = 0;
  char buffer[64];
  for (ssize_t n; offer.readFd >= 0 && (n = ::read(offer.readFd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    last = buffer[n - 1];
  }
  CloseEnd(offer.readFd);
  return last == kHandedOver;
}

int TakeHandover() {
  const char* value = std::getenv(kVariable);
  if (!value) return -1;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  char* pidEnd = end;
  const long starter = *end == ',' ? std::strtol(end + 1, &pidEnd, 10) : 0;
  const bool named = end != value && *end == ',' && pidEnd != end + 1 && !*pidEnd;
  SetEnv(kVariable, "");
  struct stat st;
  if (!named || fd < 3 || fd > 1 << 20) return -1;
  const int flags = ::fcntl(static_cast<int>(fd), F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_WRONLY) return -1;
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
  if (::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) return -1;
  // Only the starter's own child hands its process over: the starter waits on that very
  // process. A program between them (an operator's COMSPEC that starts this interpreter
  // and waits) would otherwise see its child end by the signal of the program handed
  // over, where the interpreter ends with 128 + that signal.
  return starter == ::getppid() ? static_cast<int>(fd) : -1;
}

bool AnnounceHandover(int fd) { return fd >= 0 && Say(fd, kHandedOver); }

void WithdrawHandover(int fd) {
  if (fd >= 0) static_cast<void>(Say(fd, kTakenBack));
}

}  // namespace dos
