#include "platform/host/host_tree.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace

bool ListHostFiles(const std::string& dir, std::vector<HostTreeFile>* files, std::string* error) {
  files->clear();
  return AddBelow(dir, "", files, error);
}

bool ReadHostFile(const std::string& path, std::string* data, std::string* error) {
  data->clear();
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  bool ok = fd >= 0;
  char buffer[65536];
  for (ssize_t n = 0; ok && (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) ok = false;
    else data->append(buffer, static_cast<size_t>(n));
  }
  if (fd >= 0) close(fd);
  if (!ok) *error = "cannot read " + path;
  return ok;
}

}  // namespace dos
