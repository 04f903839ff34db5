// What the codecs tests share: a scratch directory that removes itself, programs run
// from an argument vector (never through a shell) with what they print, deterministic
// sample data, and reading and listing what landed on disk. Packed DOS dates come
// from codecs/member.h (DosStamp, DosFields).
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "codecs/member.h"
#include "platform/host_process.h"

namespace codecs::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes data to the file `name` in it and returns that file's path.
  std::string Write(const std::string& name, const std::string& data) const;
  // Creates the subdirectory `name` (and any parents) and returns its path.
  std::string Sub(const std::string& name) const;

 private:
  std::string path_;
};

using ProgramResult = dos::CapturedRun;

// Runs argv[0] (looked up in PATH) with the given arguments, standard input from
// /dev/null, in directory `workDir` (empty: the current one), and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workDir = "");

// The moment a packed DOS date and time names, read as local time.
time_t DosToLocal(uint32_t dos);

// Deterministic test data: bytes that do not compress, and words with spaces and CR LF
// line breaks shaped like a text file. The same seed gives the same bytes, and a shorter
// result is the start of a longer one.
std::string RandomBytes(size_t size, uint64_t seed);
std::string Prose(size_t size, uint64_t seed = 0);
// A real text: the GPL 3 from /usr/share/common-licenses, or prose where there is none.
std::string RealText();

// CRC-16/ARC (reflected, polynomial 0xA001, start 0) computed bit by bit, apart from the
// table of codecs/crc.cc: what the writers' tests check stored CRCs against.
uint16_t ReferenceCrc16(const std::string& data);

// The whole file, or "" when it cannot be read.
std::string FileContents(const std::string& path);

// Real archives of the era that come from other projects' test sets are kept out of the
// repository (each format's SAMPLES.md says where each comes from); cmake
// -DMORVEL_SAMPLES=<dir> names the directory that holds them, one subdirectory a format.
// Empty when none was named: tests over them skip.
std::string SamplesDir(const std::string& format);

enum class Depth { kTop, kAll };
// The entries below dir as paths relative to it, sorted, a directory's with '/' at the
// end: only dir's own entries (kTop) or everything below it (kAll). Links are listed,
// never followed. Empty when dir cannot be read.
std::vector<std::string> ListDir(const std::string& dir, Depth depth = Depth::kTop);

}  // namespace codecs::testing
