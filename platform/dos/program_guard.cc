/*
 * Passes a rule about runnable programs from parent to child through three environment variables,
 * and applies it in the child. The parent turns the area's directories and the step's batch file
 * into host paths with directory links resolved, then either sets them in its own environment or
 * builds a separate one. The child brings a candidate into the same form, so that plain string
 * comparison decides. The batch file is told both by path and by identity, as one check takes a
 * path and the other an open descriptor.
 */
#include "platform/dos/program_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos_path.h"
#include "platform/host/host_env.h"
#include "platform/host/letters.h"

namespace dos {

namespace {

const char kAreaVariable[] = "MORVEL_AREA";
const char kBatchVariable[] = "MORVEL_BATCH";
const char kBatchIdVariable[] = "MORVEL_BATCH_ID";

std::string rememberedBatch;  // the identity of the batch file written last

std::string Identity(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The host path with every link followed, or "" when it does not exist.
std::string RealPath(const std::string& hostPath) {
  char real[PATH_MAX];
  return realpath(hostPath.c_str(), real) ? real : "";
}

// Where a file lies: its directory with every link followed, and its own name.
std::string Placed(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return hostPath;
  // For a file directly under the root the part before the slash is empty, so "/" is named
  // outright; the next steps turn it back to "", giving "/x" and not "//x".
  std::string dir = RealPath(slash == 0 ? "/" : hostPath.substr(0, slash));
  if (dir.empty()) return hostPath;
  return (dir == "/" ? "" : dir) + hostPath.substr(slash);
}

bool Below(const std::string& path, const std::string& dir) {
  if (dir == "/") return true;
  // The character after the prefix must end a component: with dir "/srv/a", "/srv/a/x" is below it
  // but "/srv/ab" is not.
  return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

std::string AreaValue(const std::vector<std::string>& areaDirs) {
  std::string area;
  for (const std::string& dir : areaDirs) {
    if (dir.empty()) continue;
    std::string host = RealPath(ResolveHost(dir));
    // A directory that does not exist has no real path to compare with and is left out.
    if (host.empty()) continue;
    area += (area.empty() ? "" : ":") + host;
  }
  return area;
}

}  // namespace

// The identity told is the one remembered last, so RememberStepBatch has to run before this for
// the same batch file.
void GuardChildren(const std::vector<std::string>& areaDirs, const std::string& stepBatch) {
  SetEnv(kAreaVariable, AreaValue(areaDirs));
  SetEnv(kBatchVariable, stepBatch.empty() ? "" : Placed(ResolveHost(stepBatch)));
  SetEnv(kBatchIdVariable, stepBatch.empty() ? "" : rememberedBatch);
}

void RememberStepBatch(int fd) {
  struct stat st;
  rememberedBatch = fstat(fd, &st) == 0 ? Identity(st) : "";
}

bool WriteStepBatch(const std::string& hostPath, const std::string& text, std::string* identityEntry) {
  // O_EXCL makes the call fail when the name is already taken, so the identity told belongs to a
  // file created here.
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the text, and the loop goes on from there; a return of 0
    // counts as failure, or the loop would never end.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close stands first so that it runs after a failure too, and its own error also fails the
  // write.
  ok = close(fd) == 0 && ok;
  *identityEntry = std::string(kBatchIdVariable) + "=" + (ok ? Identity(st) : "");
  return ok;
}

std::vector<std::string> GuardedEnvironment(const std::vector<std::string>& areaDirs,
                                            const std::string& stepBatchHost,
                                            const std::vector<std::string>& extra) {
  std::vector<std::string> set = extra;
  set.push_back(std::string(kAreaVariable) + "=" + AreaValue(areaDirs));
  set.push_back(std::string(kBatchVariable) + "=" + (stepBatchHost.empty() ? "" : Placed(stepBatchHost)));
  set.push_back(std::string(kBatchIdVariable) + "=");  // told once the file is written
  // Names are compared in upper case, so an inherited "Path=..." gives way to a "PATH=..." in the
  // set.
  auto name = [](const std::string& entry) { return UpperCase(entry.substr(0, entry.find('='))); };
  std::vector<std::string> environment;
  for (const std::string& entry : Environment()) {
    bool replaced = false;
    for (const std::string& s : set) replaced = replaced || name(s) == name(entry);
    if (!replaced) environment.push_back(entry);
  }
  // As SetEnv does, an empty value leaves the variable out.
  for (const std::string& s : set)
    if (s.find('=') + 1 < s.size()) environment.push_back(s);
  return environment;
}

std::string StepBatch() { return GetEnv(kBatchVariable); }

bool IsStepBatch(const std::string& hostPath) {
  std::string batch = StepBatch();
  return !batch.empty() && Placed(hostPath) == batch;
}

bool IsStepBatchFile(int fd) {
  struct stat st;
  std::string id = GetEnv(kBatchIdVariable);
  // Made by this user too: a file of the area's owner that Morvel's write reused (the name
  // was taken again between two steps) is still the owner's to change.
  return !id.empty() && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Identity(st) == id &&
         st.st_uid == geteuid();
}

bool MayRun(const std::string& hostPath) {
  std::string area = GetEnv(kAreaVariable);
  if (area.empty() || IsStepBatch(hostPath)) return true;
  // Two views of the file: where its own name lies, and where it leads. The first catches a link
  // lying in the area, the second a link elsewhere that points into it.
  std::string placed = Placed(hostPath), real = RealPath(hostPath);
  // For "/a:/b" (size 5) the parts start at 0 and 3; the next start, 6, ends the loop.
  for (size_t start = 0; start <= area.size();) {
    size_t end = area.find(':', start);
    if (end == std::string::npos) end = area.size();
    std::string dir = area.substr(start, end - start);
    if (!dir.empty() && (Below(placed, dir) || (!real.empty() && Below(real, dir)))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace dos
