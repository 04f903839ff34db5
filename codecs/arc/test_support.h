// Test support: a scratch directory, sample data, and programs run from an argument
// vector (no shell) with their output collected.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

// A fresh directory under /tmp, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& data) const;  // returns its path
  std::string Sub(const std::string& name) const;  // creates and returns a subdirectory

 private:
  std::string path_;
};

std::string RandomBytes(size_t size, uint32_t seed);
std::string TextBytes(size_t size);  // lines of words, CRLF ended
std::string ReadFileOrEmpty(const std::string& path);
std::vector<std::string> ListDir(const std::string& path);  // sorted names, no . and ..

struct ProgramResult {
  int exitCode = -1;   // -1 when it could not be started or did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs argv[0] found on PATH with argv, in directory cwd when not empty.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "");

}  // namespace codecs
