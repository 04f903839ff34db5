#include "platform/dos/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/host/dir_listing.h"
#include "platform/host/dos_error.h"
#include "platform/host/letters.h"
#include "platform/host/passed_dir.h"

namespace dos {

namespace {

struct Mount {
  char letter;
  std::string root;  // host directory, no trailing slash ("" for the host root)
};

std::vector<Mount>& Mounts() {
  static std::vector<Mount> mounts;
  return mounts;
}

bool drivesLoaded = false;

// The work directory handed down by the parent: its host path and the path of the
// inherited descriptor that stands for it ("" for none, and in the holder itself).
struct PassedDir {
  std::string host, fdPath;
};
PassedDir passed;

void LoadPassedDir() {
  passed = {};
  const char* fd = std::getenv("MORVEL_WORKDIR_FD");
  const char* host = std::getenv("MORVEL_WORKDIR");
  if (HoldsWorkDir() || !fd || !host || !*host || !*fd || std::string(fd).find_first_not_of("0123456789") != std::string::npos)
    return;
  passed = {Lexical(host), std::string("/proc/self/fd/") + fd};
}

bool Under(const std::string& path, const std::string& dir) {
  return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

// The host path with the passed work directory's name in front replaced by its descriptor.
void ThroughPassed(std::string* host) {
  if (!passed.host.empty() && Under(*host, passed.host)) host->replace(0, passed.host.size(), passed.fdPath);
}

bool SameDir(const char* a, const std::string& b) {
  struct stat x, y;
  return stat(a, &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// DOS directory (upper case, no trailing backslash) -> host directory, for paths that
// were resolved before; checked against the host before use.
std::map<std::string, std::string>& ResolvedDirs() {
  static std::map<std::string, std::string> dirs;
  return dirs;
}

void EnsureDrives();

// Started in the passed work directory or below it, this process is there whatever the
// directory's name is now: the part below it is named from the passed name.
std::string HostCwd() {
  EnsureDrives();
  if (!passed.host.empty() && SameDir(".", passed.fdPath)) return passed.host;
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return "/";
  std::string cwd = buffer;
  char held[PATH_MAX];
  ssize_t n = passed.host.empty() ? -1 : readlink(passed.fdPath.c_str(), held, sizeof held - 1);
  if (n > 1 && Under(cwd, std::string(held, static_cast<size_t>(n)))) return passed.host + cwd.substr(static_cast<size_t>(n));
  return cwd;
}

void EnsureDrives() {
  if (!drivesLoaded) LoadDrives();
}

const Mount* MountOf(char letter) {
  EnsureDrives();
  for (auto& m : Mounts())
    if (m.letter == letter) return &m;
  return nullptr;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string Lexical(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '/') flush();
    else part += c;
  }
  flush();
  std::string result;
  for (auto& p : parts) result += "/" + p;
  return result;
}

namespace {

// While ResolveHostNames runs: the names of every directory listed, so that its other
// names are looked up without listing it again.
using Listings = std::map<std::string, std::shared_ptr<const std::vector<std::string>>>;
Listings* listingsInUse = nullptr;

// The entry of `dir` that `name` names: exact first, else the first without regard to case.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  if (Exists((dir.empty() ? "/" : dir + "/") + name)) return name;
  std::string found;
  if (listingsInUse) {
    auto it = listingsInUse->find(dir);
    if (it == listingsInUse->end()) {
      auto names = DirectoryNames(dir);
      if (!names) return name;
      it = listingsInUse->emplace(dir, names).first;
    }
    found = BestSpelling(*it->second, name);
  } else {
    found = FindSpelling(dir, name);
  }
  return found.empty() ? name : found;
}

// Splits a DOS path into its drive letter and its components from that drive's root.
void Absolute(const std::string& dosPath, char* drive, std::vector<std::string>* parts) {
  std::string path = dosPath;
  *drive = CurrentDrive();
  bool driveGiven = false;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    *drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.erase(0, 2);
    driveGiven = true;
  }
  std::string base;
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    if (!driveGiven || *drive == CurrentDrive()) base = CurrentDir().substr(2);
  }
  std::string full = base + "\\" + path;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
    } else if (!part.empty() && part != ".") {
      parts->push_back(part);
    }
    part.clear();
  };
  for (char c : full) {
    if (c == '\\' || c == '/') flush();
    else part += c;
  }
  flush();
}

}  // namespace

void LoadDrives() {
  drivesLoaded = true;
  LoadPassedDir();
  auto& mounts = Mounts();
  mounts.clear();
  mounts.push_back({'C', ""});
  for (char l = 'D'; l <= 'Z'; ++l) {
    std::string var = std::string("MORVEL_DRIVE_") + l;
    const char* value = std::getenv(var.c_str());
    if (!value || !*value) continue;
    std::string root = Lexical(value);
    // A drive inside the passed work directory is reached through its descriptor: its
    // names are not looked up (they may lead elsewhere by now).
    char real[PATH_MAX];
    if (!(!passed.host.empty() && Under(root, passed.host)) && realpath(value, real)) root = Lexical(real);
    mounts.push_back({l, root});
  }
  ResolvedDirs().clear();
}

bool IsPassedWorkDir(const std::string& hostPath) {
  EnsureDrives();
  return !passed.fdPath.empty() && Lexical(hostPath) == passed.fdPath;
}

std::string NamedForm(const std::string& hostPath) {
  EnsureDrives();
  if (passed.fdPath.empty() || !Under(hostPath, passed.fdPath)) return hostPath;
  return passed.host + hostPath.substr(passed.fdPath.size());
}

std::string HostToDos(const std::string& hostPath) {
  std::string path = Lexical(NamedForm(hostPath));
  const Mount* best = nullptr;
  for (auto& m : Mounts()) {
    bool under = m.root.empty() || path == m.root ||
                 (path.size() > m.root.size() && path.compare(0, m.root.size(), m.root) == 0 &&
                  path[m.root.size()] == '/');
    if (under && (!best || m.root.size() > best->root.size())) best = &m;
  }
  std::string rest = path.substr(best->root.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty()) rest = "\\";
  return std::string(1, best->letter) + ":" + UpperCase(rest);
}

char FreeDriveLetter() {
  for (char l = 'D'; l <= 'Z'; ++l)
    if (!MountOf(l)) return l;
  return 0;
}

std::string OwnDrive(const std::string& dosDir) {
  char real[PATH_MAX];
  if (!realpath(ResolveHost(dosDir).c_str(), real) || !IsDir(real)) return dosDir;
  std::string shown = HostToDos(real);
  char letter = FreeDriveLetter();
  if (shown[0] != 'C' || std::string(real) == "/" || !letter) return shown;
  std::string var = std::string("MORVEL_DRIVE_") + letter;
  setenv(var.c_str(), real, 1);
  LoadDrives();
  return HostToDos(real);
}

std::string ShortestForm(const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  if (!Exists(host)) return dosPath;
  return HostToDos(host);
}

std::string CurrentDir() {
  std::string host = HostCwd();
  std::string dos = HostToDos(host);
  ResolvedDirs()[dos] = Lexical(host);
  return dos;
}

char CurrentDrive() { return HostToDos(HostCwd())[0]; }

std::string ResolveHost(const std::string& dosPath) {
  char drive;
  std::vector<std::string> parts;
  Absolute(dosPath, &drive, &parts);
  const Mount* mount = MountOf(drive);
  if (!mount) return "/nonexistent-drive-" + std::string(1, drive) + "/" + dosPath;
  // Start from the longest prefix resolved before that still exists. One that is gone
  // (a work directory removed) is forgotten with what was cached below it, and the next
  // longer one is tried: the rest of the cache stays, so the directories above are not
  // listed again.
  std::string host;
  size_t done;
  std::string key = std::string(1, drive) + ":";
  auto& cache = ResolvedDirs();
  std::string prefix;
  for (;;) {
    host = mount->root;
    done = 0;
    prefix = key;
    std::string longest;
    for (size_t i = 0; i < parts.size(); ++i) {
      prefix += "\\" + UpperCase(parts[i]);
      auto it = cache.find(prefix);
      if (it != cache.end()) {
        host = it->second;
        ThroughPassed(&host);
        done = i + 1;
        longest = prefix;
      }
    }
    if (done == 0 || IsDir(host)) break;
    cache.erase(longest);
    std::string below = longest + "\\";
    for (auto it = cache.lower_bound(below);
         it != cache.end() && it->first.compare(0, below.size(), below) == 0;)
      it = cache.erase(it);
  }
  if (done == 0) ThroughPassed(&host);
  bool missing = false;
  prefix = key;
  for (size_t i = 0; i < done; ++i) prefix += "\\" + UpperCase(parts[i]);
  for (size_t i = done; i < parts.size(); ++i) {
    std::string entry = missing ? parts[i] : MatchEntry(host, parts[i]);
    host += "/" + entry;
    ThroughPassed(&host);
    prefix += "\\" + UpperCase(parts[i]);
    if (!missing && !Exists(host)) missing = true;
    if (!missing && i + 1 < parts.size() && IsDir(host)) cache[prefix] = host;
  }
  return host.empty() ? "/" : host;
}

std::vector<std::string> ResolveHostNames(const std::string& dosDir,
                                          const std::vector<std::string>& names) {
  Listings listings;
  listingsInUse = &listings;
  std::vector<std::string> hosts;
  for (auto& name : names) hosts.push_back(ResolveHost(dosDir + name));
  listingsInUse = nullptr;
  return hosts;
}

int ChangeDir(const std::string& dosPath) {
  std::string host = ResolveHost(dosPath);
  if (chdir(host.c_str()) != 0) return ErrorFromErrno(errno, true);
  return 0;
}

bool IsNameCharacter(unsigned char c) {
  static const std::string forbidden = "\"*+,/:;<=>?[\\]| ";
  return c >= 0x20 && c != 0x7F && forbidden.find(static_cast<char>(c)) == std::string::npos;
}

bool IsValid83(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  size_t baseSize = dot == std::string::npos ? name.size() : dot;
  size_t extSize = dot == std::string::npos ? 0 : name.size() - dot - 1;
  if (baseSize == 0 || baseSize > 8 || extSize > 3) return false;
  if (dot != std::string::npos && extSize == 0) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dot) continue;  // the one dot between the name and the extension
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.' || !IsNameCharacter(c)) return false;
  }
  return true;
}

namespace {

// The 11-character FCB form of a name or pattern: name in 8, extension in 3,
// a '*' filling the rest of its part with '?'.
std::string FcbForm(const std::string& text) {
  std::string result(11, ' ');
  size_t dot = text.rfind('.');
  if (text == "." || text == "..") dot = std::string::npos;
  std::string base = text.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) result[at + k] = '?';
        return;
      }
      result[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return result;
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*") return true;  // every name, the common case of a whole directory
  std::string n = FcbForm(UpperCase(name));
  std::string p = FcbForm(UpperCase(pattern));
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

void SplitPath(const std::string& path, std::string* dir, std::string* name, std::string* ext) {
  size_t cut = path.find_last_of("\\:");
  size_t start = cut == std::string::npos ? 0 : cut + 1;
  *dir = path.substr(0, start);
  std::string rest = path.substr(start);
  size_t dot = rest.rfind('.');
  if (dot == std::string::npos) {
    *name = rest;
    ext->clear();
  } else {
    *name = rest.substr(0, dot);
    *ext = rest.substr(dot);
  }
}

std::string ParamToDos(const std::string& param) {
  if (param.find('/') == std::string::npos) return param;
  if (param[0] == '/') {
    // Keep the final name as typed; the directory gets its DOS form.
    std::string lexical = Lexical(param);
    size_t slash = lexical.rfind('/');
    std::string dir = lexical.substr(0, slash);
    std::string name = lexical.substr(slash + 1);
    std::string dosDir = HostToDos(dir.empty() ? "/" : dir);
    if (dosDir.back() != '\\') dosDir += '\\';
    return dosDir + name;
  }
  std::string result = param;
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

}  // namespace dos
