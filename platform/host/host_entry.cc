/*
 * Wraps the system calls that look at, make, copy or remove one entry, beside path arithmetic that
 * works on the letters of a path. Questions about a kind or a size go through StatHost and so
 * share its handling of links and failures. Nothing is kept between calls; a failure comes back as
 * the return value, in several functions with the text of errno, which has to be taken before a
 * further call changes it.
 */
#include "platform/host/host_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace dos {

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::string AbsoluteHostPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  return path.empty() ? cwd : JoinHostPath(cwd, path);
}

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string HostParentDir(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return "";
  // Skips the whole run of '/' before the last part: "a//b" has cut 2 and end 0, giving "a"; in
  // "//a" nothing but '/' is left, giving "/".
  size_t end = path.find_last_not_of('/', cut);
  return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

std::string LexicallyNormalPath(const std::string& path) {
  if (path.empty()) return "";
  const bool rooted = path[0] == '/';
  std::vector<std::string> parts;
  std::string last;
  // With <= a path that ends in '/' yields one last empty part, from which the trailing '/' is
  // told below.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    last = path.substr(start, end - start);
    if (last == "..") {
      // ".." cancels the name before it; with none to cancel it is dropped at the root ("/../a" is
      // "/a") and kept in a relative path ("a/../../b" is "../b").
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!rooted) parts.push_back(last);
    } else if (!last.empty() && last != ".") {
      parts.push_back(last);
    }
    start = end + 1;
  }
  // A path that ended in '/', "." or ".." names a directory and keeps a trailing '/'.
  const bool trailing = last.empty() || last == "." || last == "..";
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  // "a/b/.." leaves "a" and becomes "a/", while "../" ends in a ".." part and becomes "..".
  if (trailing && !parts.empty() && parts.back() != "..") out += "/";
  return out.empty() ? "." : out;
}

bool IsHostDirectory(const std::string& path) { return StatHost(path, true).kind == HostKind::kDirectory; }

bool IsHostRegularFile(const std::string& path) { return StatHost(path, true).kind == HostKind::kFile; }

HostStat StatHost(const std::string& path, bool followLink, std::string* reason) {
  HostStat out;
  struct stat st;
  if ((followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
    if (reason) *reason = Reason();
    return out;
  }
  out.kind = S_ISREG(st.st_mode)   ? HostKind::kFile
             : S_ISDIR(st.st_mode) ? HostKind::kDirectory
             : S_ISLNK(st.st_mode) ? HostKind::kLink
                                   : HostKind::kOther;
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtime = st.st_mtime;
  out.ownerWrites = (st.st_mode & S_IWUSR) != 0;
  return out;
}

bool SameHostEntry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool HostFileSize(const std::string& path, uint64_t* size) {
  HostStat st = StatHost(path, true);
  if (st.kind != HostKind::kFile) return false;
  *size = st.size;
  return true;
}

bool HostDiskSpace(const std::string& path, uint64_t* capacity, uint64_t* available) {
  struct statvfs fs;
  if (statvfs(path.c_str(), &fs) != 0) return false;
  *capacity = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
  *available = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  return true;
}

bool MakeHostDir(const std::string& path, std::string* reason) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  // An empty reason tells the caller that the name is taken, as opposed to another failure.
  if (reason) *reason = errno == EEXIST ? "" : Reason();
  return false;
}

bool RemoveHostFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveHostEntry(const std::string& path) {
  if (unlink(path.c_str()) == 0) return true;
  // unlink refuses a directory with EISDIR on Linux and EPERM by POSIX; after another error rmdir
  // is not tried.
  return (errno == EISDIR || errno == EPERM) && rmdir(path.c_str()) == 0;
}

bool MakeHostLink(const std::string& target, const std::string& path) {
  return symlink(target.c_str(), path.c_str()) == 0;
}

bool CopyHostFile(const std::string& from, const std::string& to, std::string* reason) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) {
    *reason = Reason();
    if (in >= 0) close(in);
    return false;
  }
  // O_EXCL refuses a name in use, a dangling link included. The file starts with owner write
  // alone, then fchmod gives it the source's mode whatever the umask; out stays writable even when
  // that is 0440, since rights are checked at open.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IWUSR);
  bool ok = out >= 0 && fchmod(out, st.st_mode & 07777) == 0;
  char buffer[65536];
  for (ssize_t n = 0; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
    ok = n > 0;
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      ok = w > 0;
      done += w;
    }
  }
  if (!ok) *reason = Reason();
  close(in);
  // close can report a late write error; a reason found earlier is kept.
  if (out >= 0 && close(out) != 0 && ok) {
    ok = false;
    *reason = Reason();
  }
  // out >= 0 means this call made the file, so one that was there before is not removed.
  if (!ok && out >= 0) unlink(to.c_str());
  return ok;
}

bool ChangeHostDir(const std::string& dir, std::string* reason) {
  if (chdir(dir.c_str()) == 0) return true;
  *reason = Reason();
  return false;
}

}  // namespace dos
