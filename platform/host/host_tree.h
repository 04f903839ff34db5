// The files below a host directory as a packer takes them: every regular file whatever its
// name (a DOS search would not see a long one), links never followed, each directory read
// in name order. For the program's comparisons of a work directory with an archive; and
// the plain listings and walks of host directories the stand-ins and the run make.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_entry.h"

namespace dos {

struct HostTreeFile {
  std::string relative;  // below the directory, '/' between parts
  std::string hostPath;
};

// False, with "cannot read <directory>: <reason>", when a directory cannot be read.
bool ListHostFiles(const std::string& dir, std::vector<HostTreeFile>* files, std::string* error);
// The bytes of a regular host file, never through a link; false, with "cannot read <path>".
bool ReadHostFile(const std::string& path, std::string* data, std::string* error);

// The names directly in the host directory `dir` (neither "." nor ".."), in the order the
// directory gives them; false, with the host's reason, when it cannot be read.
bool HostDirNames(const std::string& dir, std::vector<std::string>* names, std::string* reason);

struct HostTreeEntry {
  std::string relative;  // below the directory walked, '/' between parts
  std::string hostPath;
  HostKind kind;         // a link is kLink: it is never followed
};
// Every entry below `dir`, each directory before what it holds, in the order the
// directories give them. False, with the host's reason, at the first directory that cannot
// be read (what was found before it stays in *entries).
bool WalkHostTree(const std::string& dir, std::vector<HostTreeEntry>* entries, std::string* reason);
// The bytes of the regular files at or below `path`, links not followed; what cannot be
// read counts nothing.
uint64_t HostBytesBelow(const std::string& path);

}  // namespace dos
