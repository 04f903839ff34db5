#include "doscmd/attrib.h"

#include <algorithm>

#include "doscmd/file_names.h"
#include "doscmd/parse.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/letters.h"

namespace doscmd {

namespace {

// DOS paths hold at most 64 characters, so no real tree is deeper than this.
constexpr size_t kMaxDepth = 32;

// A walk goes down into real subdirectories only: a host link may lead to another tree
// (or round in a circle), and DOS has no links to follow.
bool IsSubdirectory(const dos::DirEntry& entry) {
  return (entry.attributes & dos::kAttrDirectory) && !entry.link;
}

// Whether a walk goes on below `dir`.
bool GoesBelow(const std::string& dir, bool recurse) {
  return recurse && static_cast<size_t>(std::count(dir.begin(), dir.end(), '\\')) < kMaxDepth;
}

// A pattern with wildcards: one listing of each directory gives both its matching files
// and its subdirectories, and every name comes with its host path, so that nothing is
// resolved twice; a file that has the attribute already is left as it is.
int AttribTree(const std::string& dir, const std::string& hostDir, const std::string& pattern,
               int setRO, bool recurse, const Streams& io, int* matched) {
  int result = 0;
  std::vector<dos::DirEntry> entries = dos::ListDirectory(hostDir);
  for (auto& entry : entries) {
    if ((entry.attributes & dos::kAttrDirectory) || !dos::MatchesPattern(entry.name, pattern))
      continue;
    ++*matched;
    if (setRO >= 0) {
      bool readOnly = entry.attributes & dos::kAttrReadOnly;
      if (setRO == 0 && !readOnly) continue;
      if (int e = dos::SetHostReadOnly(HostChild(hostDir, entry.hostName), setRO == 1)) {
        Put(io.out, ErrorText(e) + " - " + dir + entry.name + kCrLf);
        result = e;
      }
      continue;
    }
    std::string line(11, ' ');  // "A  SHR     " and the path, as DOS lays it out
    if (entry.attributes & dos::kAttrArchive) line[0] = 'A';
    if (entry.attributes & dos::kAttrReadOnly) line[5] = 'R';
    Put(io.out, line + dos::HostToDos(HostChild(hostDir, entry.hostName)) + kCrLf);
  }
  if (!GoesBelow(dir, recurse)) return result;
  for (auto& entry : entries)
    if (IsSubdirectory(entry))
      if (int e = AttribTree(dir + entry.name + "\\", HostChild(hostDir, entry.hostName), pattern,
                             setRO, true, io, matched))
        result = e;
  return result;
}

int AttribWalk(const std::string& dir, const std::string& pattern, int setRO, bool recurse,
               const Streams& io, int* matched) {
  if (HasWildcard(pattern)) {
    std::string hostDir = dos::ResolveHost(dir.empty() ? "." : dir);
    uint8_t attributes = 0;
    if (dos::GetHostAttributes(hostDir, &attributes) != 0 || !(attributes & dos::kAttrDirectory))
      return dos::kPathNotFound;
    return AttribTree(dir, hostDir, pattern, setRO, recurse, io, matched);
  }
  int result = 0;
  std::vector<Match> matches;
  int error = ExpandSpec(dir + pattern, 0, &matches);
  if (error && error != dos::kFileNotFound) return error;
  for (auto& m : matches) {
    ++*matched;
    if (setRO >= 0) {
      if (int e = dos::SetReadOnly(m.dos, setRO == 1)) {
        Put(io.out, ErrorText(e) + " - " + m.dos + kCrLf);
        result = e;
      }
      continue;
    }
    uint8_t attributes = m.entry.attributes;
    std::string line(11, ' ');  // "A  SHR     " and the path, as DOS lays it out
    if (attributes & dos::kAttrArchive) line[0] = 'A';
    if (attributes & dos::kAttrReadOnly) line[5] = 'R';
    Put(io.out, line + dos::HostToDos(dos::ResolveHost(m.dos)) + kCrLf);
  }
  if (!GoesBelow(dir, recurse)) return result;
  std::vector<Match> dirs;
  if (ExpandSpec(dir + "*.*", dos::kAttrDirectory, &dirs) == 0)
    for (auto& d : dirs)
      if (IsSubdirectory(d.entry))
        if (int e = AttribWalk(d.dos + "\\", pattern, setRO, true, io, matched)) result = e;
  return result;
}

}  // namespace

int Attrib(const std::vector<std::string>& args, const Streams& io) {
  int setRO = -1;  // -1 unchanged, 0 cleared, 1 set
  bool recurse = false;
  std::vector<std::string> specs;
  for (auto& a : args) {
    std::string upper = dos::UpperCase(a);
    if (upper == "/S") {
      recurse = true;
    } else if (upper.size() == 2 && (upper[0] == '+' || upper[0] == '-') &&
               std::string("RHSA").find(upper[1]) != std::string::npos) {
      if (upper[1] == 'R') setRO = upper[0] == '+';
      // Hidden, system and archive do not exist on the host: accepted, nothing changes.
    } else if (!upper.empty() && upper[0] == '/') {
      return Refuse(io, "Invalid switch - " + a);
    } else {
      specs.push_back(a);
    }
  }
  if (specs.empty()) specs.push_back("*.*");
  int result = 0;
  for (auto& fileSpec : specs) {
    std::string full = fileSpec;
    if (EndsInDirMark(full)) full += "*.*";
    else if (!HasWildcard(full) && IsDirectory(full)) full += "\\*.*";
    std::string dir, name, ext;
    dos::SplitPath(full, &dir, &name, &ext);
    int matched = 0;
    int error = AttribWalk(dir, name + ext, setRO, recurse, io, &matched);
    if (!error && matched == 0) error = dos::kFileNotFound;
    if (error) {
      Put(io.out, (error == dos::kFileNotFound ? "File not found - " + fileSpec : ErrorText(error)) +
                      kCrLf);
      result = error;
    }
  }
  return result;
}

}  // namespace doscmd
