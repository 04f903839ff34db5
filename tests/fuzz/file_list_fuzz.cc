// libFuzzer target: the indexed rename passes over any file list and any names give what
// rewriting every line once per entry gives: in each line the first occurrence of the old
// name as a whole name, a-z matched as A-Z, becomes the new name.
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filelist/rename_pass.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_path.h"

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

size_t FindFolded(const std::string& line, const std::string& name) {
  if (name.size() > line.size()) return std::string::npos;
  for (size_t at = 0; at + name.size() <= line.size(); ++at) {
    size_t k = 0;
    while (k < name.size() && Fold(line[at + k]) == Fold(name[k])) ++k;
    bool joined = (at > 0 && dos::IsNameCharacter(line[at - 1])) ||
                  (at + k < line.size() && dos::IsNameCharacter(line[at + k]));
    if (k == name.size() && !joined) return at;
  }
  return std::string::npos;
}

// Reads a name of 1 to 12 characters from the input: a length byte, then the characters.
std::string TakeName(const std::string& bytes, size_t& at) {
  if (at >= bytes.size()) return "A";
  size_t length = 1 + static_cast<unsigned char>(bytes[at++]) % 12;
  std::string name = bytes.substr(at, length);
  at += name.size();
  return name.empty() ? "A" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    screen::InitForTest();
    return true;
  }();
  (void)once;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  int entries = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[at++]) % 8;
  morvel::ListInMemory list;
  list.Entries.resize(entries + 1);
  for (int i = 1; i <= entries; ++i) {
    list.Entries[i].OldName = TakeName(bytes, at);
    list.Entries[i].NewName = TakeName(bytes, at);
  }
  std::string rest = at < bytes.size() ? bytes.substr(at) : "";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    list.Lines.push_back(rest.substr(start, end - start));
    start = end + 1;
  }

  std::vector<std::string> expected = list.Lines;
  for (int i = 1; i <= entries; ++i)
    for (auto& line : expected) {
      size_t found = FindFolded(line, list.Entries[i].OldName);
      if (found != std::string::npos) line.replace(found, list.Entries[i].OldName.size(), list.Entries[i].NewName);
    }

  morvel::IndexOldNames(list);
  int32_t done = 0;
  int32_t total = static_cast<int32_t>(list.Lines.size()) * entries;
  for (int i = 1; i <= entries; ++i) morvel::RenamePass(list, i, done, total);
  if (list.Lines != expected || done != total) abort();
  return 0;
}
