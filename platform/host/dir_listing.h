// The names of host directories, read once and kept for the process where that is safe,
// for the lookups without regard to case that every DOS name needs on a host that
// tells case apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dos {

// The names a host directory holds ("." and ".." among them), as readdir gives them; null
// when it cannot be read. Kept only on local file systems that stamp every change
// (ext2/3/4, XFS, Btrfs, tmpfs), and given again only while it is known to be true:
// - watched, from the second reading of a directory in the process on: the directory is
//   watched (inotify) from before that reading, and every creation, removal and rename in
//   it, by any process, is applied to what was kept; a lost event, the directory's removal
//   or its path now naming another directory drops it;
// - otherwise: while a fresh stat shows the same identity and change times (st_dev, st_ino,
//   st_mtim, st_ctim), and only if those times were over 10 ms old when it was read (a
//   change in the same clock tick as the one before it leaves the times alone).
std::shared_ptr<const std::vector<std::string>> DirectoryNames(const std::string& hostDir);

// The first of `names` in byte order spelt like `name` without regard to case, or "".
std::string BestSpelling(const std::vector<std::string>& names, const std::string& name);

// The entry of a host directory spelt like `name` without regard to case, the first in
// byte order among several; "" when there is none (the exact name is not looked for).
// A kept listing answers when it can; in a large directory a name of few letters has
// each of its spellings looked up instead of the directory being read.
std::string FindSpelling(const std::string& hostDir, const std::string& name);

// Called by our own creations, removals and renames through platform/: drops what is kept
// of the directory holding hostPath unless it is watched (then the change arrives as any
// other does).
void ForgetDirectoryOf(const std::string& hostPath);

// UpperCase(hostName) == UpperCase(name), without making either string.
bool SameLetters(const char* hostName, const std::string& name);

// For tests: how many times a directory was read, a clock that runs ahead by the given
// time (so that a directory made just now counts as old), and whether directories are
// watched (on by default where the host allows it).
size_t DirectoryReadsForTest();
void SetClockAheadForTest(int64_t nanos);
void SetWatchingForTest(bool on);

}  // namespace dos
