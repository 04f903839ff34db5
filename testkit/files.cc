#include "testkit/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>


namespace testkit {

namespace fs = std::filesystem;

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return in ? data.str() : std::string();
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

namespace {

template <typename Iterator>
std::vector<std::string> Listing(const fs::path& dir, Iterator it) {
  std::vector<std::string> paths;
  std::error_code ec;
  while (it != Iterator()) {
    std::string relative = it->path().lexically_relative(dir).generic_string();
    if (it->symlink_status(ec).type() == fs::file_type::directory) relative += '/';
    paths.push_back(std::move(relative));
    it.increment(ec);
    if (ec) break;
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::vector<std::string> ListDir(const std::string& dir, Depth depth) {
  std::error_code ec;
  if (depth == Depth::kTop) {
    fs::directory_iterator it(dir, ec);
    return ec ? std::vector<std::string>{} : Listing(dir, it);
  }
  fs::recursive_directory_iterator it(dir, ec);
  return ec ? std::vector<std::string>{} : Listing(dir, it);
}

}  // namespace testkit
