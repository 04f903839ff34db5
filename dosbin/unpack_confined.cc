#include "dosbin/unpack_confined.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "platform/host/confined_dir.h"
#include "platform/host/host_file.h"

namespace fs = std::filesystem;

namespace dosbin {

namespace {

// Everything the engine left in `staging` moved into `out` under its confined path; the
// directories get their dates last, deepest first, once nothing more lands in them.
bool MoveConfined(const fs::path& staging, dos::ConfinedDir& out, std::string* error) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
    found.push_back(it->path());
  if (ec) {
    *error = "cannot read " + staging.string() + ": " + ec.message();
    return false;
  }
  std::vector<std::pair<std::string, time_t>> dirTimes;
  for (auto& path : found) {
    auto st = LinkStatus(path);
    std::string rel = path.lexically_relative(staging).generic_string();
    std::string confined = dos::ConfinedPath(rel);
    if (fs::is_symlink(st)) {
      Say("skipped link " + rel);
      continue;
    }
    if (!fs::is_directory(st) && !fs::is_regular_file(st)) {
      Say("skipped special file " + rel);
      continue;
    }
    if (confined.empty()) {
      if (!fs::is_directory(st)) Say("skipped " + rel + ": its name leads nowhere");
      continue;
    }
    if (fs::is_directory(st)) {
      time_t when = -1;
      // A stamp that cannot be read leaves the directory the time it is made (-1).
      static_cast<void>(dos::GetModificationTime(path.string(), &when));
      if (!out.MakeDirectory(confined, -1, error)) return false;
      dirTimes.push_back({confined, when});
    } else if (!out.MoveIn(confined, path.string(), error)) {
      return false;
    }
  }
  std::sort(dirTimes.begin(), dirTimes.end(), [](auto& a, auto& b) {
    return std::count(a.first.begin(), a.first.end(), '/') > std::count(b.first.begin(), b.first.end(), '/');
  });
  std::string ignored;
  // A directory whose stamp cannot be set keeps the time it was made: no member is lost.
  for (auto& [dir, when] : dirTimes) static_cast<void>(out.MakeDirectory(dir, when, &ignored));
  return true;
}

}  // namespace

bool UnpackConfined(const std::string& dest, const std::function<bool(const std::string&)>& engine,
                    std::string* error) {
  std::error_code ec;
  fs::path destPath = fs::absolute(dest).lexically_normal();
  if (destPath.filename().empty()) destPath = destPath.parent_path();
  if (!fs::is_directory(LinkStatus(destPath))) {
    *error = "no such directory: " + destPath.string();
    return false;
  }
  dos::ConfinedDir out;
  if (!out.Open(destPath.string(), error)) return false;
  fs::path staging;
  for (int attempt = 0;; ++attempt) {
    staging = dos::TempPathBeside((destPath / "x").string(), "");
    if (fs::create_directory(staging, ec)) break;
    if (ec || attempt > 20) {
      *error = "cannot make a staging directory in " + destPath.string() + ": " + ec.message();
      return false;
    }
  }
  bool ok = engine(staging.string()) && MoveConfined(staging, out, error);
  fs::remove_all(staging, ec);
  return ok;
}

}  // namespace dosbin
