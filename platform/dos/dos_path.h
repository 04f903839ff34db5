// The DOS view of the host's file names: drive letters over host directories,
// backslashes, case-insensitive resolution, 8.3 names and DOS wildcards.
//
// C: is the host root; MORVEL_DRIVE_<L> (D to Z) mounts a host directory as drive L.
// A host path is shown under the drive with the longest matching mount. Morvel gives its
// own places drives of their own (OwnDrive), so that its commands stay short at any host path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dos {

// Re-reads the MORVEL_DRIVE_<L> mounts (done once on first use; tests call it again).
void LoadDrives();

// The DOS form of `dosDir`, an existing directory, on a drive of its own, as SUBST would
// give it: a directory that a drive other than C: holds already (one the operator mounted)
// keeps that drive's form; any other gets the first letter from D that no drive takes,
// mounted through MORVEL_DRIVE_<L> in this process's environment, so that the programs it
// starts see the same drive. As written when it is no directory or no letter is left.
std::string OwnDrive(const std::string& dosDir);
// The DOS form of an existing file or directory under the drive that holds it deepest
// (the shortest form); as written when the host has no such path.
std::string ShortestForm(const std::string& dosPath);
// The first letter from D that no drive takes, or 0 when none is left.
char FreeDriveLetter();

// `path` ('/' between parts) with "." and empty parts dropped and each ".." taking back the
// part before it, never climbing above the root: "/a/../../b/./c" gives "/b/c" ("" for none).
std::string Lexical(const std::string& path);

// The DOS form of an absolute host path, upper case: "/srv/bbs" gives "C:\SRV\BBS".
std::string HostToDos(const std::string& hostPath);

// The host path a DOS path names: drive and backslashes translated, relative paths taken
// from the current directory, each component matched exactly first, else without regard
// to case (byte order decides between several). Missing components are kept as written.
std::string ResolveHost(const std::string& dosPath);
// ResolveHost of dosDir + name for each name, the directory listed once at most (for
// the lookups of NAME.COM, NAME.EXE and NAME.BAT).
std::vector<std::string> ResolveHostNames(const std::string& dosDir,
                                          const std::vector<std::string>& names);

// The work directory a run holds open, handed down to the programs it starts: they reach
// it and everything below it through the inherited descriptor (/proc/self/fd/N, which
// leads to that very directory whatever becomes of its name), never by its name. The
// holder itself keeps the names: it works through its own handle and checks the name.
// Set by the holder (descriptor not closed on exec, MORVEL_WORKDIR_FD and MORVEL_WORKDIR);
// -1 stops it.
void PassWorkDir(int fd, const std::string& hostPath);
// Whether the host path is the descriptor path of the work directory handed down.
bool IsPassedWorkDir(const std::string& hostPath);
// The host path with the work directory's descriptor path given back its name, for what
// only reads and must be told names (the scanner's daemon is another process).
std::string NamedForm(const std::string& hostPath);

// The current directory in DOS form, without trailing backslash except at a root ("C:\").
std::string CurrentDir();
char CurrentDrive();
[[nodiscard]] int ChangeDir(const std::string& dosPath);

// A host file name that DOS can see: a valid 8.3 name once upper-cased.
bool IsValid83(const std::string& name);
// A byte that can stand in a DOS file name, the dot before the extension included.
bool IsNameCharacter(unsigned char c);
// DOS wildcard match of a file name against a pattern such as "*.*" or "A?C.Z*".
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The directory part (up to the last '\' or ':'), the name and the extension with its dot.
void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext);


// A command-line parameter as Morvel sees it: one holding '/' is a host path, turned
// into DOS form (an absolute one gets its drive).
std::string ParamToDos(const std::string& param);

}  // namespace dos
