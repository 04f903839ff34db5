#include "platform/dos/dos_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/host/dos_error.h"
#include "platform/host/letters.h"

namespace dos {

namespace {

// The entry `name` (its DOS name) from the host's stat of it.
bool FromStat(const struct stat& st, const std::string& name, DirEntry* entry) {
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;  // no devices, no fifos
  entry->name = name;
  entry->attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (!(st.st_mode & S_IWUSR)) entry->attributes |= kAttrReadOnly;
  entry->time = PackedFromHost(st.st_mtime);
  entry->size = S_ISDIR(st.st_mode)        ? 0
                : st.st_size > INT32_MAX ? INT32_MAX
                                         : static_cast<int32_t>(st.st_size);
  return true;
}

bool StatEntry(const std::string& hostPath, const std::string& name, DirEntry* entry) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return false;
  if (!FromStat(st, name, entry)) return false;
  // The work directory handed down is found under its own name, not as the link to it.
  std::string named = NamedForm(hostPath);
  entry->hostName = named.substr(named.rfind('/') + 1);
  entry->link = !IsPassedWorkDir(hostPath) && lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  return true;
}

}  // namespace

std::vector<DirEntry> ListDirectory(const std::string& hostDir) {
  std::vector<DirEntry> entries;
  DIR* d = opendir(hostDir.c_str());
  if (!d) return entries;
  std::vector<std::pair<std::string, std::string>> names;  // upper, host
  std::vector<unsigned char> types;                        // the d_type of each
  while (dirent* e = readdir(d)) {
    std::string host = e->d_name;
    if (host.size() > 12) continue;  // no 8.3 name is longer
    std::string upper = UpperCase(host);
    if (!IsValid83(upper)) continue;
    names.emplace_back(std::move(upper), std::move(host));
    types.push_back(e->d_type);
  }
  // In name order, the host names of one DOS name come together. Sorted by index, so
  // that the strings are not moved about.
  std::vector<uint32_t> order(names.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return names[a].first < names[b].first; });
  // Each entry is looked at relative to the open directory: no path to resolve again.
  int fd = dirfd(d);
  entries.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    auto& [upper, host] = names[order[i]];
    bool shared = (i > 0 && names[order[i - 1]].first == upper) ||
                  (i + 1 < order.size() && names[order[i + 1]].first == upper);
    if (shared) continue;  // two host names for one DOS name: neither is visible
    DirEntry entry;
    struct stat st;
    if (fstatat(fd, host.c_str(), &st, 0) == 0 && FromStat(st, upper, &entry)) {
      unsigned char type = types[order[i]];
      entry.link = type == DT_LNK ||
                   (type == DT_UNKNOWN &&
                    fstatat(fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode));
      entry.hostName = std::move(host);
      entries.push_back(std::move(entry));
    }
  }
  closedir(d);
  return entries;
}

int FindFirst(const std::string& dosPattern, uint8_t attributeMask, SearchRec& search) {
  std::string dir, name, ext;
  SplitPath(dosPattern, &dir, &name, &ext);
  std::string pattern = name + ext;
  std::string hostDir = ResolveHost(dir.empty() ? "." : dir);
  struct stat st;
  search.found.clear();
  search.next = 0;
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  bool wild = pattern.find_first_of("*?") != std::string::npos;
  if (!wild) {
    // One name: look it up directly instead of listing the directory.
    std::string upper = UpperCase(pattern);
    DirEntry entry;
    if (IsValid83(upper) && StatEntry(ResolveHost(dosPattern), upper, &entry) &&
        (!(entry.attributes & kAttrDirectory) || (attributeMask & kAttrDirectory)))
      search.found.push_back(entry);
    return FindNext(search);
  }
  for (auto& entry : ListDirectory(hostDir)) {
    if ((entry.attributes & kAttrDirectory) && !(attributeMask & kAttrDirectory)) continue;
    if (!MatchesPattern(entry.name, pattern)) continue;
    search.found.push_back(entry);
  }
  return FindNext(search);
}

int FindNext(SearchRec& search) {
  if (search.next >= search.found.size()) return kNoMoreFiles;
  search.entry = search.found[search.next++];
  return 0;
}

}  // namespace dos
