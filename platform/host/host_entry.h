// Single host entries by host path, for directories of the program's own (the scan
// daemon's, the jobs unpacked ahead): what they are, made, linked, removed.
#pragma once
#include <string>

namespace dos {

// `path` with the current directory before it when relative ("" when that is unknown);
// nothing else of it changes.
std::string AbsoluteHostPath(const std::string& path);
// What `path` names, a link followed.
bool IsHostDirectory(const std::string& path);
bool IsHostRegularFile(const std::string& path);
// A new directory (false when something is there already).
[[nodiscard]] bool MakeHostDir(const std::string& path);
// Removes the file (or link) `path`.
[[nodiscard]] bool RemoveHostFile(const std::string& path);
// A new symbolic link at `path` that leads to `target`.
[[nodiscard]] bool MakeHostLink(const std::string& target, const std::string& path);

}  // namespace dos
