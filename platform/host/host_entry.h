// Single host entries by host path, for directories of the program's own (the scan
// daemon's, the jobs unpacked ahead) and for the stand-ins' files: what they are, made,
// linked, copied, removed; the host's own path arithmetic.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace dos {

// `path` with the current directory before it when relative ("" when that is unknown);
// nothing else of it changes.
std::string AbsoluteHostPath(const std::string& path);
// `name` below `dir` with one '/' between them (`name` alone when `dir` is empty).
std::string JoinHostPath(const std::string& dir, const std::string& name);
// The path without its last part: "/a" for "/a/b", "a/b" for "a/b/", "/" for "/a", "" for "a".
std::string HostParentDir(const std::string& path);
// The path with "." parts, doubled '/' and each "name/.." taken out, by its letters only
// (no link is looked at): "a/./b/../c" is "a/c", "" and "a/.." are ".", a trailing '/' stays.
std::string LexicallyNormalPath(const std::string& path);

// What `path` names, a link followed.
bool IsHostDirectory(const std::string& path);
bool IsHostRegularFile(const std::string& path);

enum class HostKind { kNone, kFile, kDirectory, kLink, kOther };
struct HostStat {
  HostKind kind = HostKind::kNone;  // kNone: nothing there, or it cannot be looked at
  uint64_t size = 0;
  time_t mtime = 0;
  bool ownerWrites = false;
};
// What `path` names; a link itself (kLink) unless `followLink`. When kNone, *reason (if
// given) holds the host's reason.
HostStat StatHost(const std::string& path, bool followLink = false, std::string* reason = nullptr);
// Whether both paths lead (links followed) to one entry that is there.
bool SameHostEntry(const std::string& a, const std::string& b);
// The size of the file `path` (a link followed); false when it has none.
[[nodiscard]] bool HostFileSize(const std::string& path, uint64_t* size);
// The size of the file system holding `path` and what is free on it for its users.
[[nodiscard]] bool HostDiskSpace(const std::string& path, uint64_t* capacity, uint64_t* available);

// A new directory (false when something is there already; *reason then says why).
[[nodiscard]] bool MakeHostDir(const std::string& path, std::string* reason = nullptr);
// Removes the file (or link) `path`.
[[nodiscard]] bool RemoveHostFile(const std::string& path);
// Removes the file, link or empty directory `path`.
[[nodiscard]] bool RemoveHostEntry(const std::string& path);
// A new symbolic link at `path` that leads to `target`.
[[nodiscard]] bool MakeHostLink(const std::string& target, const std::string& path);
// A copy of the file `from` (its data and permissions) under `to`, where nothing may be yet.
[[nodiscard]] bool CopyHostFile(const std::string& from, const std::string& to, std::string* reason);
// Makes `dir` the process's current directory.
[[nodiscard]] bool ChangeHostDir(const std::string& dir, std::string* reason);

}  // namespace dos
