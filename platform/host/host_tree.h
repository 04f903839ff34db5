// The files below a host directory as a packer takes them: every regular file whatever its
// name (a DOS search would not see a long one), links never followed, each directory read
// in name order. For the program's comparisons of a work directory with an archive.
#pragma once
#include <string>
#include <vector>

namespace dos {

struct HostTreeFile {
  std::string relative;  // below the directory, '/' between parts
  std::string hostPath;
};

// False, with "cannot read <directory>: <reason>", when a directory cannot be read.
bool ListHostFiles(const std::string& dir, std::vector<HostTreeFile>* files, std::string* error);
// The bytes of a regular host file, never through a link; false, with "cannot read <path>".
bool ReadHostFile(const std::string& path, std::string* data, std::string* error);

}  // namespace dos
