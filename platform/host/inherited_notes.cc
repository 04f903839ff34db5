/*
 * Keeps lines in a nameless file: this process opens, clears and reads it, while a program that
 * inherited the descriptor appends through AppendNote.
 */
#include "platform/host/inherited_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace host {

int OpenInheritedNotes() {
  const char* base = std::getenv("TMPDIR");
  std::string dir = base && *base ? base : "/tmp";
  // Without O_CLOEXEC, so started programs inherit it; O_APPEND puts each write at the end, also
  // after ClearNotes has cut the file.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_APPEND, 0600);
  if (fd < 0) {
    std::string pattern = dir + "/notes-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_APPEND);
    if (fd >= 0) ::unlink(pattern.c_str());
  }
  return fd;
}

bool ClearNotes(int fd) { return fd >= 0 && ::ftruncate(fd, 0) == 0; }

std::string ReadNotes(int fd) {
  std::string text;
  char buffer[8192];
  for (off_t at = 0;;) {
    // pread does not move the offset that the holders of the descriptor share.
    ssize_t n = fd < 0 ? -1 : ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

bool AppendNote(const std::string& fdText, const std::string& line) {
  // Six digits at most keep atoi within int.
  if (fdText.empty() || fdText.size() > 6 || fdText.find_first_not_of("0123456789") != std::string::npos)
    return false;
  int fd = std::atoi(fdText.c_str());
  if (fd <= 2 || ::fcntl(fd, F_GETFD) < 0) return false;
  std::string text = line + "\n";
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace host
