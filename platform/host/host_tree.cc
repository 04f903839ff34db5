/*
 * Lists, walks, measures and reads what lies below a host directory, without descending into links
 * found there. ListHostFiles sorts each directory and keeps regular files; WalkHostTree and
 * HostBytesBelow take names from HostDirNames in the directory's own order. The two lists are
 * built by recursion that hands down the relative prefix and stops at the first directory that
 * fails.
 */
#include "platform/host/host_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace dos {

namespace {

namespace fs = std::filesystem;

bool AddBelow(const fs::path& dir, const std::string& prefix, std::vector<HostTreeFile>* files,
              std::string* error) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), last; !ec && it != last; it.increment(ec)) entries.push_back(it->path());
  if (ec) {
    *error = "cannot read " + dir.string() + ": " + ec.message();
    return false;
  }
  // Byte order, so capitals come first: "SUB" before "b.txt". What a subdirectory holds is listed
  // at its place among its siblings.
  std::sort(entries.begin(), entries.end());
  for (const auto& path : entries) {
    std::string name = path.filename().string();
    fs::file_status st = fs::symlink_status(path, ec);
    if (fs::is_directory(st)) {
      if (!AddBelow(path, prefix + name + "/", files, error)) return false;
    } else if (fs::is_regular_file(st)) {
      files->push_back({prefix + name, path.string()});
    }
  }
  return true;
}

bool WalkBelow(const std::string& dir, const std::string& prefix, std::vector<HostTreeEntry>* entries,
               std::string* reason) {
  std::vector<std::string> names;
  if (!HostDirNames(dir, &names, reason)) return false;
  for (const std::string& name : names) {
    std::string path = JoinHostPath(dir, name);
    entries->push_back({prefix + name, path, StatHost(path).kind});
    // HostDirNames has closed the directory by now, so depth costs no open descriptors.
    if (entries->back().kind == HostKind::kDirectory && !WalkBelow(path, prefix + name + "/", entries, reason))
      return false;
  }
  return true;
}

}  // namespace

bool HostDirNames(const std::string& dir, std::vector<std::string>* names, std::string* reason) {
  names->clear();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    *reason = std::strerror(errno);
    return false;
  }
  // readdir returns null both at the end and on failure; only errno, zeroed before each call,
  // tells them apart.
  errno = 0;
  for (struct dirent* e; (e = readdir(d)) != nullptr; errno = 0) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  // Kept before closedir, which may change errno.
  int failure = errno;
  closedir(d);
  if (failure != 0) *reason = std::strerror(failure);
  return failure == 0;
}

bool WalkHostTree(const std::string& dir, std::vector<HostTreeEntry>* entries, std::string* reason) {
  entries->clear();
  return WalkBelow(dir, "", entries, reason);
}

// A file of 3 bytes beside a subdirectory with one of 5 gives 8; a file with two hard links below
// counts twice.
uint64_t HostBytesBelow(const std::string& path) {
  HostStat top = StatHost(path);
  if (top.kind == HostKind::kFile) return top.size;
  if (top.kind != HostKind::kDirectory) return 0;
  uint64_t bytes = 0;
  std::vector<std::string> names;
  std::string reason;
  if (HostDirNames(path, &names, &reason))
    for (const std::string& name : names) bytes += HostBytesBelow(JoinHostPath(path, name));
  return bytes;
}

bool ListHostFiles(const std::string& dir, std::vector<HostTreeFile>* files, std::string* error) {
  files->clear();
  return AddBelow(dir, "", files, error);
}

bool ReadHostFile(const std::string& path, std::string* data, std::string* error) {
  data->clear();
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  bool ok = fd >= 0;
  char buffer[65536];
  // When a later read fails, data keeps the bytes already read, so callers must go by the result.
  for (ssize_t n = 0; ok && (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) ok = false;
    else data->append(buffer, static_cast<size_t>(n));
  }
  if (fd >= 0) close(fd);
  if (!ok) *error = "cannot read " + path;
  return ok;
}

}  // namespace dos
