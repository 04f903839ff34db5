// Reading and listing what landed on disk.
#pragma once
#include <string>
#include <vector>

namespace testkit {

// The whole file, or "" when it cannot be read.
std::string FileContents(const std::string& path);

// Mode 0444: read-only for everyone, as DOS sees a file without the owner's write permission.
void MakeReadOnly(const std::string& path);

enum class Depth { kTop, kAll };
// The entries below dir as paths relative to it, sorted, a directory's with '/' at the
// end: only dir's own entries (kTop) or everything below it (kAll). Links are listed,
// never followed. Empty when dir cannot be read.
std::vector<std::string> ListDir(const std::string& dir, Depth depth = Depth::kTop);

}  // namespace testkit
