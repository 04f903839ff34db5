// A fresh directory for one test, removed with everything in it afterwards (read-only
// entries included); on request the current directory while it lives.
#pragma once
#include <string>
#include <vector>

namespace testkit {

enum class Cwd {
  kKeep,   // the current directory stays where it is
  kEnter,  // the scratch directory is current until it goes, with the DOS drives re-read
};

class ScratchDir {
 public:
  explicit ScratchDir(Cwd cwd = Cwd::kKeep);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string path;  // host path, no trailing slash
  std::string Path(const std::string& name) const { return path + "/" + name; }
  // Writes data to `name` (its directories made first) and returns the file's path.
  std::string Write(const std::string& name, const std::string& data) const;
  std::string Read(const std::string& name) const;  // "" when it cannot be read
  bool Exists(const std::string& name) const;
  // Makes the subdirectory `name` (and any parents) and returns its path.
  std::string Sub(const std::string& name) const;
  // Everything below `dir` ("": the whole directory), sorted, a directory with '/' at the end.
  std::vector<std::string> List(const std::string& dir = "") const;

 private:
  std::string entered_;  // the current directory before, when kEnter
};

}  // namespace testkit
