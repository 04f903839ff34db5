// Helpers for tests that check archives with other programs: run a program
// from an argument vector (never through a shell) and capture what it prints,
// and a scratch directory that removes itself.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace codecs::testing {

struct ProgramResult {
  int exitCode = -1;   // -1 when the program could not be started or was killed
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs argv[0] (looked up in PATH) with the given arguments in directory
// `workDir` (empty: the current one) and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workDir = "");

// A fresh directory under $TMPDIR (or /tmp), removed with its contents on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Packed DOS date (high word) and time (low word).
uint32_t DosStamp(int year, int month, int day, int hour, int minute, int second);
// The moment a packed DOS date and time names, read as local time.
time_t DosToLocal(uint32_t dos);

// Deterministic test data: random bytes; words and CR LF line breaks shaped
// like a text file; a real text (a licence from /usr/share/common-licenses when
// there is one).
std::string RandomBytes(size_t size, uint64_t seed);
std::string Prose(size_t size, uint64_t seed);
std::string RealText();

}  // namespace codecs::testing
