/*
 * Reads the owner, group and permission bits of a regular file, and puts such a set on another.
 * Setting works on one open descriptor from check to change, so a rename meanwhile cannot redirect
 * it to another file.
 */
#include "platform/dos/ownership.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_path.h"

namespace dos {

namespace {

std::string ModeText(unsigned mode) {
  std::string text;
  // Takes three bits at a time from the top, one octal digit each: 0644 gives "0644".
  for (int shift = 9; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((mode >> shift) & 7));
  return text;
}

}  // namespace

bool GetOwnership(const std::string& dosPath, Ownership* ownership) {
  struct stat st;
  if (stat(ResolveHost(dosPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *ownership = {st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
  return true;
}

bool OwnedByThisUser(const std::string& dosPath) {
  struct stat st;
  return lstat(ResolveHost(dosPath).c_str(), &st) == 0 && st.st_uid == geteuid();
}

bool SetOwnership(const std::string& dosPath, const Ownership& ownership, std::string* why) {
  std::string host = ResolveHost(dosPath);
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the S_ISREG test then turns
  // it down.
  int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  bool ok = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Skipped when both already match, so a change of mode alone needs no fchown.
  if (ok && (st.st_uid != ownership.owner || st.st_gid != ownership.group))
    ok = fchown(fd, ownership.owner, ownership.group) == 0;
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (ok) ok = fchmod(fd, ownership.mode) == 0;
  if (!ok)
    *why = "cannot give it owner " + std::to_string(ownership.owner) + ", group " +
           std::to_string(ownership.group) + " and mode " + ModeText(ownership.mode) + ": " + std::strerror(errno);
  if (fd >= 0) close(fd);
  return ok;
}

}  // namespace dos
