// Creates files and directories below a destination directory without ever following a
// symbolic link or leaving it: every part of a path is opened with O_NOFOLLOW from the
// destination down, and a file is written beside its final name, then renamed over it.
#pragma once
#include <ctime>
#include <string>

namespace codecs {

class ConfinedOutput {
 public:
  ConfinedOutput() = default;
  ~ConfinedOutput();
  ConfinedOutput(const ConfinedOutput&) = delete;
  ConfinedOutput& operator=(const ConfinedOutput&) = delete;

  bool Open(const std::string& destDir, std::string* error);

  // relativePath as ConfinedPath gives it: no empty, "." or ".." parts. mtime -1: leave it.
  bool WriteFile(const std::string& relativePath, const std::string& data, time_t mtime, std::string* error);
  bool MakeDirectory(const std::string& relativePath, time_t mtime, std::string* error);

 private:
  // Opens (creating when missing) the directories of the path, all its parts or all but the
  // last, which goes to *leaf; returns the descriptor of the deepest, or -1.
  int OpenDirectories(const std::string& relativePath, bool all, std::string* leaf, std::string* error);

  int root_ = -1;
  std::string rootPath_;
};

}  // namespace codecs
