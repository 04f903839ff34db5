// The DOS view of the host's file names: drive letters over host directories,
// backslashes, case-insensitive resolution, 8.3 names and DOS wildcards.
//
// C: is the host root; MORVEL_DRIVE_<L> (D to Z) mounts a host directory as drive L.
// A host path is shown under the drive with the longest matching mount.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dos {

// Re-reads the MORVEL_DRIVE_<L> mounts (done once on first use; tests call it again).
void LoadDrives();

// The DOS form of an absolute host path, upper case: "/srv/bbs" gives "C:\SRV\BBS".
std::string HostToDos(const std::string& hostPath);

// The host path a DOS path names: drive and backslashes translated, relative paths taken
// from the current directory, each component matched exactly first, else without regard
// to case (byte order decides between several). Missing components are kept as written.
std::string ResolveHost(const std::string& dosPath);
// The names a host directory holds ("." and ".." among them), as readdir gives them. What
// was read is kept for the process and given again only while a fresh stat of the
// directory shows the same identity and change times (st_dev, st_ino, st_mtim, st_ctim),
// and only if those times were over 10 ms old when it was read: a change made in the same
// clock tick as the one before it leaves the times alone, and such a listing is read anew.
// Only on local file systems that stamp every change (ext2/3/4, XFS, Btrfs, tmpfs).
// Null when the directory cannot be read.
std::shared_ptr<const std::vector<std::string>> DirectoryNames(const std::string& hostDir);
// The entry of a host directory spelt like `name` without regard to case, the first in
// byte order among several; "" when there is none (the exact name is not looked for).
// A kept listing answers when it can; in a large directory a name of few letters has
// each of its spellings looked up instead of the directory being read.
std::string FindSpelling(const std::string& hostDir, const std::string& name);
// Drops what is kept of the directory holding hostPath: called by our own creations,
// removals and renames through platform/ (the times would also show them, once old enough).
void ForgetDirectoryOf(const std::string& hostPath);
// For tests: how many times a directory was read by DirectoryNames, and a clock that
// runs ahead by the given time (so that a directory made just now counts as old).
size_t DirectoryReadsForTest();
void SetClockAheadForTest(int64_t nanos);

// ResolveHost of dosDir + name for each name, the directory listed once at most (for
// the lookups of NAME.COM, NAME.EXE and NAME.BAT).
std::vector<std::string> ResolveHostNames(const std::string& dosDir,
                                          const std::vector<std::string>& names);

// The current directory in DOS form, without trailing backslash except at a root ("C:\").
std::string CurrentDir();
char CurrentDrive();
int ChangeDir(const std::string& dosPath);

// A host file name that DOS can see: a valid 8.3 name once upper-cased.
bool IsValid83(const std::string& name);
// DOS wildcard match of a file name against a pattern such as "*.*" or "A?C.Z*".
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The directory part (up to the last '\' or ':'), the name and the extension with its dot.
void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext);

// a-z to A-Z; no other byte changes.
std::string UpperCase(std::string text);
// UpperCase(hostName) == UpperCase(name), without making either string.
bool SameLetters(const char* hostName, const std::string& name);

// A command-line parameter as Morvel sees it: one holding '/' is a host path, turned
// into DOS form (an absolute one gets its drive).
std::string ParamToDos(const std::string& param);

}  // namespace dos
