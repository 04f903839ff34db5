#include "dosbin/unpack_confined.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "platform/host/confined_dir.h"
#include "platform/host/held_dir.h"
#include "platform/host/host_file.h"
#include "platform/host/host_tree.h"

namespace dosbin {

namespace {

// Everything the engine left in `staging` moved into `out` under its confined path; the
// directories get their dates last, deepest first, once nothing more lands in them.
bool MoveConfined(const std::string& staging, dos::ConfinedDir& out, std::string* error) {
  std::vector<dos::HostTreeEntry> found;
  std::string reason;
  if (!dos::WalkHostTree(staging, &found, &reason)) {
    *error = "cannot read " + staging + ": " + reason;
    return false;
  }
  std::vector<std::pair<std::string, time_t>> dirTimes;
  for (auto& entry : found) {
    const std::string& rel = entry.relative;
    const bool directory = entry.kind == dos::HostKind::kDirectory;
    std::string confined = dos::ConfinedPath(rel);
    if (entry.kind == dos::HostKind::kLink) {
      Say("skipped link " + rel);
      continue;
    }
    if (!directory && entry.kind != dos::HostKind::kFile) {
      Say("skipped special file " + rel);
      continue;
    }
    if (confined.empty()) {
      if (!directory) Say("skipped " + rel + ": its name leads nowhere");
      continue;
    }
    if (directory) {
      time_t when = -1;
      // A stamp that cannot be read leaves the directory the time it is made (-1).
      static_cast<void>(dos::GetModificationTime(entry.hostPath, &when));
      if (!out.MakeDirectory(confined, -1, error)) return false;
      dirTimes.push_back({confined, when});
    } else if (!out.MoveIn(confined, entry.hostPath, error)) {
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
  std::string destPath = dos::LexicallyNormalPath(dos::AbsoluteHostPath(dest));
  if (destPath.size() > 1 && destPath.back() == '/') destPath.pop_back();
  if (!IsDirectory(destPath)) {
    *error = "no such directory: " + destPath;
    return false;
  }
  dos::ConfinedDir out;
  if (!out.Open(destPath, error)) return false;
  std::string staging;
  for (int attempt = 0;; ++attempt) {
    staging = dos::TempPathBeside(dos::JoinHostPath(destPath, "x"), "");
    std::string reason;
    if (dos::MakeHostDir(staging, &reason)) break;
    if (!reason.empty() || attempt > 20) {
      *error = "cannot make a staging directory in " + destPath + ": " + reason;
      return false;
    }
  }
  bool ok = engine(staging) && MoveConfined(staging, out, error);
  dos::RemoveHostTree(staging);
  return ok;
}

}  // namespace dosbin
