// The DOS directory search. FindFirst takes a snapshot of the matching entries sorted
// by name, FindNext walks it: the walk never meets what it created itself, and its
// order is the same on every machine. Only entries with a valid 8.3 name (and no second
// entry of the same upper-case name) are visible, as on DOS; names come in upper case.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct DirEntry {
  uint8_t attributes = 0;
  uint32_t time = 0;  // packed DOS date and time
  int32_t size = 0;
  std::string name;
  std::string hostName;  // the host's own spelling of the name (for the DOS tools)
  bool link = false;     // the host entry is a symbolic link (DOS has none: walks stop there)
};

struct SearchRec {
  DirEntry entry;  // the entry found last
  std::vector<DirEntry> found;
  size_t next = 0;
};

// 0 and the first entry; 18 when nothing matches; 3 when the directory does not exist.
[[nodiscard]] int FindFirst(const std::string& dosPattern, uint8_t attributeMask, SearchRec& search);
[[nodiscard]] int FindNext(SearchRec& search);

// Every visible entry of a host directory (no pattern), sorted; for the DOS tools.
std::vector<DirEntry> ListDirectory(const std::string& hostDir);

}  // namespace dos
