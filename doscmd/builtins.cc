// The built-in file commands: copy, del, attrib, cd, md, rd, ren, type.
#include <algorithm>
#include <cstdio>
#include <random>

#include "doscmd/interpreter.h"
#include "doscmd/parse.h"
#include "platform/dos_error.h"
#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace doscmd {

namespace {

const char* const kCrLf = "\r\n";

bool EndsInDirMark(const std::string& fileSpec) {
  return !fileSpec.empty() && (fileSpec.back() == '\\' || fileSpec.back() == ':');
}

bool IsDirectory(const std::string& dosPath) {
  uint8_t attributes = 0;
  return dos::GetAttributes(dosPath, &attributes) == 0 && (attributes & dos::kAttrDirectory);
}

std::vector<std::string> Operands(const std::vector<std::string>& args) {
  std::vector<std::string> operands;
  for (auto& a : args)
    if (a.empty() || a[0] != '/') operands.push_back(a);
  return operands;
}


std::string HostName(const std::string& dosPath) {
  std::string host = dos::ResolveHost(dosPath);
  return host.substr(host.rfind('/') + 1);
}

std::string Directory(const std::string& fileSpec) {
  std::string dir, name, ext;
  dos::SplitPath(fileSpec, &dir, &name, &ext);
  return dir;
}

// A unique name in the directory of `target` for the copy in progress. Its leading dot
// makes it no 8.3 name: a copy killed half way leaves a file that no directory search
// lists, so it is never taken for an upload. It is made beside `targetHost` (the target
// resolved) exactly as written: since no DOS search sees it, no listing of the directory
// looks for it in another case.
int CreateTemporary(const std::string& target, const std::string& targetHost, dos::DosFile& file,
                    std::string* temp, std::string* tempHost) {
  static std::mt19937 random{std::random_device{}()};
  int error = dos::kAccessDenied;
  std::string hostDir = targetHost.substr(0, targetHost.rfind('/') + 1);
  for (int attempt = 0; attempt < 50 && error == dos::kAccessDenied; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, ".~DC%05X.TMP", static_cast<unsigned>(random() & 0xFFFFF));
    *temp = Directory(target) + name;
    *tempHost = hostDir + name;
    error = dos::CreateNewHost(file, *tempHost);
  }
  return error;
}

}  // namespace

std::string ErrorText(int error) {
  switch (error) {
    case dos::kFileNotFound: return "File not found";
    case dos::kPathNotFound: return "Path not found";
    case dos::kTooManyOpenFiles: return "Too many open files";
    case dos::kAccessDenied: return "Access denied";
    case dos::kBadDrive: return "Invalid drive";
    case dos::kCurrentDir: return "Attempt to remove current directory";
    case dos::kNotSameDevice: return "Not same device";
    case dos::kDiskRead: return "Read fault";
    case dos::kDiskWrite: return "Insufficient disk space";
    default: return "Error " + std::to_string(error);
  }
}

int ExpandSpec(const std::string& fileSpec, uint8_t mask, std::vector<Match>* matches) {
  matches->clear();
  std::string pattern = fileSpec;
  if (EndsInDirMark(pattern)) pattern += "*.*";
  else if (!HasWildcard(pattern) && IsDirectory(pattern)) pattern += "\\*.*";
  std::string dir = Directory(pattern);
  dos::SearchRec search;
  int error = dos::FindFirst(pattern, mask, search);
  if (error == dos::kNoMoreFiles) return dos::kFileNotFound;
  if (error) return error;
  for (; error == 0; error = dos::FindNext(search)) {
    Match m;
    m.dos = dir + search.entry.name;
    // The listing knows the host's spelling; resolving the name again would find the same.
    m.hostName = search.entry.hostName.empty() ? HostName(m.dos) : search.entry.hostName;
    m.entry = search.entry;
    matches->push_back(m);
  }
  return 0;
}

int Interpreter::ReadSource(const Source& source, const Streams& io, dos::DosFile& out) {
  if (source.device == "NUL") return 0;
  if (source.device == "CON") {
    dos::DosFile in;
    in.fd = io.in;
    char c;
    size_t got = 0;
    while (dos::Read(in, &c, 1, &got) == 0 && got == 1 && c != '\x1a')
      if (int e = dos::Write(out, &c, 1)) return e;
    return 0;
  }
  dos::DosFile in;
  if (int e = dos::OpenRead(in, source.dos)) return e;
  std::string buffer(65536, '\0');
  int error = 0;
  for (;;) {
    size_t got = 0;
    error = dos::Read(in, buffer.data(), buffer.size(), &got);
    if (error || got == 0) break;
    if ((error = dos::Write(out, buffer.data(), got))) break;
  }
  dos::Close(in);
  return error;
}

// Writes the sources one after the other under a temporary name beside the target, then
// gives the result the target's name: the target is never seen half written.
int Interpreter::CopyInto(const std::vector<Source>& sources, const std::string& target,
                          bool keepTime, const Streams& io, std::string targetHost) {
  std::string device = DeviceName(target);
  if (!device.empty()) {
    dos::DosFile out;
    int error = device == "NUL" ? dos::OpenNul(out, true) : 0;
    if (device == "CON") out.fd = io.out;
    for (size_t i = 0; i < sources.size() && !error; ++i) error = ReadSource(sources[i], io, out);
    if (device == "NUL") dos::Close(out);
    return error;
  }
  // The target is resolved once: a new name costs a listing of its directory each time.
  if (targetHost.empty()) targetHost = dos::ResolveHost(target);
  uint8_t attributes = 0;
  if (dos::GetHostAttributes(targetHost, &attributes) == 0 &&
      (attributes & (dos::kAttrReadOnly | dos::kAttrDirectory)))
    return dos::kAccessDenied;
  dos::DosFile out;
  std::string temp, tempHost;
  if (int e = CreateTemporary(target, targetHost, out, &temp, &tempHost)) return e;
  int error = 0;
  for (size_t i = 0; i < sources.size() && !error; ++i) error = ReadSource(sources[i], io, out);
  int closed = dos::Close(out);
  if (!error) error = closed;
  if (!error && keepTime) error = dos::SetFileTime(temp, sources[0].time);
  if (!error) error = dos::RenameHost(tempHost, targetHost);
  if (error) dos::Erase(temp);
  return error;
}

int Interpreter::Copy(const std::vector<std::string>& args, const Streams& io) {
  // "a+b", "a +b", "a+ b" and "a + b" all join their sources.
  std::vector<std::string> merged;
  for (auto& a : Operands(args)) {
    if (!merged.empty() && (a[0] == '+' || merged.back().back() == '+')) merged.back() += a;
    else merged.push_back(a);
  }
  if (merged.empty()) {
    Say("Required parameter missing");
    return dos::kInvalidFunction;
  }
  if (merged.size() > 2) {
    Say("Too many parameters - " + merged[2]);
    return dos::kInvalidFunction;
  }
  std::vector<std::string> specs;
  size_t start = 0;
  const std::string& joined = merged[0];
  while (start <= joined.size()) {
    size_t plus = joined.find('+', start);
    if (plus == std::string::npos) plus = joined.size();
    if (plus > start) specs.push_back(joined.substr(start, plus - start));
    start = plus + 1;
  }
  std::string dest = merged.size() == 2 ? merged[1] : "";
  bool wildSource = false;
  std::vector<Source> sources;
  for (auto& fileSpec : specs) {
    std::string device = DeviceName(fileSpec);
    if (!device.empty()) {
      sources.push_back({"", device, 0, device});
      continue;
    }
    std::vector<Match> matches;
    int error = ExpandSpec(fileSpec, 0, &matches);
    if (error) {
      Put(io.out, (error == dos::kFileNotFound ? "File not found - " + fileSpec : ErrorText(error)) +
                      kCrLf);
      Put(io.out, std::string("        0 file(s) copied") + kCrLf);
      return error;
    }
    wildSource |= HasWildcard(fileSpec) || matches.size() > 1;
    for (auto& m : matches) sources.push_back({m.dos, m.hostName, m.entry.time, ""});
  }
  // Where each source goes: into a directory, through a wildcard name, or to one file.
  enum { kIntoDir, kPattern, kFile } mode = kFile;
  std::string dir, pattern;
  if (dest.empty()) {
    mode = kIntoDir;
  } else if (!DeviceName(dest).empty()) {
    mode = kFile;
  } else if (EndsInDirMark(dest)) {
    mode = kIntoDir;
    dir = dest;
  } else if (HasWildcard(dest)) {
    mode = kPattern;
    std::string name, ext;
    dos::SplitPath(dest, &dir, &name, &ext);
    pattern = name + ext;
  } else if (IsDirectory(dest)) {
    mode = kIntoDir;
    dir = dest + "\\";
  }
  auto targetOf = [&](const Source& s) {
    std::string name = s.device.empty() ? s.hostName : s.device;
    if (mode == kIntoDir) return dir + name;
    if (mode == kPattern) return dir + TargetName(name, pattern);
    return dest;
  };
  bool concatenate = specs.size() > 1 || (mode == kFile && wildSource);
  int copied = 0, result = 0;
  if (concatenate) {
    int error = CopyInto(sources, targetOf(sources[0]), false, io);
    if (error) {
      Put(io.out, ErrorText(error) + kCrLf);
      result = error;
    } else {
      copied = 1;
    }
  } else {
    for (auto& source : sources) {
      std::string target = targetOf(source);
      std::string targetHost;
      if (source.device.empty() && DeviceName(target).empty()) {
        targetHost = dos::ResolveHost(target);
        if (targetHost == dos::ResolveHost(source.dos)) {
          Put(io.out, std::string("File cannot be copied onto itself") + kCrLf);
          result = dos::kAccessDenied;
          continue;
        }
      }
      int error = CopyInto({source}, target, source.device.empty(), io, targetHost);
      if (error) {
        Put(io.out, ErrorText(error) + " - " + target + kCrLf);
        result = error;
      } else {
        ++copied;
      }
    }
  }
  char line[48];
  std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
  Put(io.out, line + std::string(kCrLf));
  return result;
}

int Interpreter::Del(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> specs = Operands(args);
  if (specs.empty()) {
    Say("Required parameter missing");
    return dos::kInvalidFunction;
  }
  int result = 0;
  for (auto& fileSpec : specs) {
    std::vector<Match> matches;
    int error = ExpandSpec(fileSpec, 0, &matches);
    if (error) {
      Put(io.out, (error == dos::kFileNotFound ? "File not found - " + fileSpec : ErrorText(error)) +
                      kCrLf);
      result = error;
      continue;
    }
    for (auto& m : matches) {
      if (int e = dos::Erase(m.dos)) {
        Put(io.out, ErrorText(e) + " - " + m.dos + kCrLf);
        result = e;
      }
    }
  }
  return result;
}

namespace {

std::string HostChild(const std::string& hostDir, const std::string& name) {
  return (hostDir == "/" ? "" : hostDir) + "/" + name;
}

}  // namespace

// A pattern with wildcards: one listing of each directory gives both its matching files
// and its subdirectories, and every name comes with its host path, so that nothing is
// resolved twice; a file that has the attribute already is left as it is.
int Interpreter::AttribTree(const std::string& dir, const std::string& hostDir,
                            const std::string& pattern, int setRO, bool recurse, const Streams& io,
                            int* matched) {
  int result = 0;
  std::vector<dos::DirEntry> entries = dos::ListDirectory(hostDir);
  for (auto& entry : entries) {
    if ((entry.attributes & dos::kAttrDirectory) || !dos::MatchesPattern(entry.name, pattern))
      continue;
    ++*matched;
    std::string host = HostChild(hostDir, entry.hostName);
    if (setRO >= 0) {
      bool readOnly = entry.attributes & dos::kAttrReadOnly;
      if (setRO == 0 && !readOnly) continue;
      if (int e = dos::SetHostReadOnly(host, setRO == 1)) {
        Put(io.out, ErrorText(e) + " - " + dir + entry.name + kCrLf);
        result = e;
      }
      continue;
    }
    std::string line(11, ' ');  // "A  SHR     " and the path, as DOS lays it out
    if (entry.attributes & dos::kAttrArchive) line[0] = 'A';
    if (entry.attributes & dos::kAttrReadOnly) line[5] = 'R';
    Put(io.out, line + dos::HostToDos(host) + kCrLf);
  }
  constexpr size_t kMaxDepth = 32;  // as in AttribWalk
  if (!recurse || static_cast<size_t>(std::count(dir.begin(), dir.end(), '\\')) >= kMaxDepth)
    return result;
  for (auto& entry : entries)
    if (entry.attributes & dos::kAttrDirectory)
      if (int e = AttribTree(dir + entry.name + "\\", HostChild(hostDir, entry.hostName), pattern,
                             setRO, true, io, matched))
        result = e;
  return result;
}

int Interpreter::AttribWalk(const std::string& dir, const std::string& pattern, int setRO,
                            bool recurse, const Streams& io, int* matched) {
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
  // DOS paths hold at most 64 characters, so no real tree is deeper than this; the limit
  // also ends a walk that a host link leads round in a circle.
  constexpr size_t kMaxDepth = 32;
  if (!recurse || static_cast<size_t>(std::count(dir.begin(), dir.end(), '\\')) >= kMaxDepth)
    return result;
  std::vector<Match> dirs;
  if (ExpandSpec(dir + "*.*", dos::kAttrDirectory, &dirs) == 0)
    for (auto& d : dirs)
      if (d.entry.attributes & dos::kAttrDirectory)
        if (int e = AttribWalk(d.dos + "\\", pattern, setRO, true, io, matched)) result = e;
  return result;
}

int Interpreter::Attrib(const std::vector<std::string>& args, const Streams& io) {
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
      Say("Invalid switch - " + a);
      return dos::kInvalidFunction;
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

int Interpreter::ChDir(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) {
    Put(io.out, dos::CurrentDir() + kCrLf);
    return 0;
  }
  const std::string& target = operands[0];
  if (target.size() == 2 && target[1] == ':') {
    char drive = static_cast<char>(dos::UpperCase(target)[0]);
    if (drive == dos::CurrentDrive()) Put(io.out, dos::CurrentDir() + kCrLf);
    else Put(io.out, std::string(1, drive) + ":\\" + kCrLf);
    return 0;
  }
  int error = dos::ChangeDir(target);
  if (error) Put(io.out, std::string("Invalid directory") + kCrLf);
  return error;
}

int Interpreter::MkDir(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) {
    Say("Required parameter missing");
    return dos::kInvalidFunction;
  }
  int result = 0;
  for (auto& dir : operands)
    if (int e = dos::MakeDir(dir)) {
      Put(io.out, "Unable to create directory - " + dir + kCrLf);
      result = e;
    }
  return result;
}

int Interpreter::RmDir(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) {
    Say("Required parameter missing");
    return dos::kInvalidFunction;
  }
  int result = 0;
  for (auto& dir : operands) {
    int e = IsDirectory(dir) ? dos::RemoveDir(dir) : dos::kPathNotFound;
    if (e) {
      Put(io.out, (e == dos::kCurrentDir
                       ? ErrorText(e)
                       : "Invalid path, not directory, or directory not empty - " + dir) +
                      kCrLf);
      result = e;
    }
  }
  return result;
}

int Interpreter::Ren(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.size() != 2) {
    Say(operands.size() < 2 ? "Required parameter missing" : "Too many parameters");
    return dos::kInvalidFunction;
  }
  const std::string& newName = operands[1];
  if (newName.find_first_of("\\:") != std::string::npos) {
    Say("Invalid parameter - " + newName);
    return dos::kInvalidFunction;
  }
  std::vector<Match> matches;
  bool wild = HasWildcard(operands[0]);
  int error = ExpandSpec(operands[0], wild ? 0 : dos::kAttrDirectory, &matches);
  if (!wild && error == 0 && matches.size() > 1) error = dos::kFileNotFound;  // a directory's files
  if (error) {
    Put(io.out, (error == dos::kFileNotFound ? "File not found - " + operands[0]
                                             : ErrorText(error)) +
                    kCrLf);
    return error;
  }
  std::string dir = Directory(operands[0]);
  int result = 0;
  for (auto& m : matches) {
    std::string target = dir + TargetName(m.hostName, newName);
    uint8_t attributes;
    if (dos::GetAttributes(target, &attributes) == 0 &&
        dos::ResolveHost(target) != dos::ResolveHost(m.dos)) {
      Put(io.out, "Duplicate file name or file not found - " + target + kCrLf);
      result = dos::kAccessDenied;
      continue;
    }
    if (int e = dos::Rename(m.dos, target)) {
      Put(io.out, ErrorText(e) + " - " + m.dos + kCrLf);
      result = e;
    }
  }
  return result;
}

int Interpreter::Type(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) {
    Say("Required parameter missing");
    return dos::kInvalidFunction;
  }
  int result = 0;
  for (auto& fileSpec : operands) {
    std::vector<Match> matches;
    int error = HasWildcard(fileSpec) ? ExpandSpec(fileSpec, 0, &matches) : 0;
    if (!HasWildcard(fileSpec)) matches.push_back({fileSpec, "", {}});
    for (size_t i = 0; i < matches.size() && !error; ++i) {
      dos::DosFile in;
      error = dos::OpenRead(in, matches[i].dos);
      if (error) break;
      dos::DosFile out;
      out.fd = io.out;
      std::string buffer(65536, '\0');
      bool ended = false;
      while (!ended) {
        size_t got = 0;
        if ((error = dos::Read(in, buffer.data(), buffer.size(), &got)) || got == 0) break;
        size_t stop = buffer.find('\x1a');
        if (stop < got) {
          got = stop;
          ended = true;
        }
        dos::Write(out, buffer.data(), got);
      }
      dos::Close(in);
    }
    if (error) {
      Put(io.out, (error == dos::kFileNotFound || error == dos::kPathNotFound
                       ? "File not found - " + fileSpec
                       : ErrorText(error) + " - " + fileSpec) +
                      kCrLf);
      result = error;
    }
  }
  return result;
}

}  // namespace doscmd
