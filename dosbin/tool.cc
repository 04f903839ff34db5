#include "dosbin/tool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/confined_dir.h"
#include "platform/dos_host.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/host_file.h"
#include "platform/host_process.h"

namespace fs = std::filesystem;

namespace dosbin {

namespace {

time_t HostTime(fs::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
}

bool StartsWithAny(const std::string& text, const std::string& leads) {
  return !text.empty() && leads.find(text[0]) != std::string::npos;
}

fs::file_status LinkStatus(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec);
}

// Everything the engine left in `staging` moved into `out` under its confined path; the
// directories get their dates last, deepest first, once nothing more lands in them.
bool MoveConfined(const fs::path& staging, dos::ConfinedDir& out, std::string* error) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
    found.push_back(it->path());
  if (ec) {
    *error = "cannot read " + staging.string() + ": " + ec.message();
    return false;
  }
  std::vector<std::pair<std::string, time_t>> dirTimes;
  for (auto& path : found) {
    auto st = LinkStatus(path);
    std::string rel = path.lexically_relative(staging).generic_string();
    std::string confined = dos::ConfinedPath(rel);
    if (fs::is_symlink(st)) {
      Say("skipped link " + rel);
      continue;
    }
    if (!fs::is_directory(st) && !fs::is_regular_file(st)) {
      Say("skipped special file " + rel);
      continue;
    }
    if (confined.empty()) {
      if (!fs::is_directory(st)) Say("skipped " + rel + ": its name leads nowhere");
      continue;
    }
    if (fs::is_directory(st)) {
      time_t when = -1;
      dos::GetModificationTime(path.string(), &when);
      if (!out.MakeDirectory(confined, -1, error)) return false;
      dirTimes.push_back({confined, when});
    } else if (!out.MoveIn(confined, path.string(), error)) {
      return false;
    }
  }
  std::sort(dirTimes.begin(), dirTimes.end(), [](auto& a, auto& b) {
    return std::count(a.first.begin(), a.first.end(), '/') > std::count(b.first.begin(), b.first.end(), '/');
  });
  std::string ignored;
  for (auto& [dir, when] : dirTimes) out.MakeDirectory(dir, when, &ignored);
  return true;
}

codecs::Member MemberOf(const fs::path& host, const std::string& name, const fs::file_status& st) {
  codecs::Member m;
  m.name = name;
  m.hostPath = host.string();
  m.isDirectory = fs::is_directory(st);
  std::error_code ec;
  auto when = fs::last_write_time(host, ec);
  m.dosDateTime = ec ? dos::PackTime(dos::DateTime{}) : dos::PackedFromHost(HostTime(when));
  m.attributes = m.isDirectory ? 0x10 : 0x20;
  if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) m.attributes |= 0x01;
  return m;
}

bool Excluded(const fs::path& path, const std::vector<std::string>& exclude) {
  for (auto& e : exclude) {
    if (path.lexically_normal() == fs::path(e).lexically_normal()) return true;
    std::error_code ec;
    if (fs::equivalent(path, e, ec)) return true;
  }
  return false;
}

// Everything below `dir`, sorted by name, directories before their contents.
bool Walk(const fs::path& base, const fs::path& dir, const std::vector<std::string>& exclude,
          std::vector<codecs::Member>* out, std::string* error) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  if (ec) {
    *error = "cannot read directory " + dir.string() + ": " + ec.message();
    return false;
  }
  std::sort(entries.begin(), entries.end());
  for (auto& path : entries) {
    if (Excluded(path, exclude)) continue;
    auto st = LinkStatus(path);
    std::string name = path.lexically_relative(base).generic_string();
    if (fs::is_directory(st)) {
      out->push_back(MemberOf(path, name, st));
      if (!Walk(base, path, exclude, out, error)) return false;
    } else if (fs::is_regular_file(st)) {
      out->push_back(MemberOf(path, name, st));
    } else {
      *error = "cannot pack " + name + ": not a regular file or directory";
      return false;
    }
  }
  return true;
}

}  // namespace

bool CommandLine::Has(const std::string& switchText) const {
  for (auto& s : switches)
    if (dos::UpperCase(s) == dos::UpperCase(switchText)) return true;
  return false;
}

std::string CommandLine::Value(const std::string& prefix, bool* found) const {
  if (found) *found = false;
  for (auto& s : switches) {
    if (s.size() >= prefix.size() && dos::UpperCase(s.substr(0, prefix.size())) == dos::UpperCase(prefix)) {
      if (found) *found = true;
      return s.substr(prefix.size());
    }
  }
  return "";
}

CommandLine SplitCommandLine(const std::string& program, const std::vector<std::string>& args,
                             const std::string& leads) {
  CommandLine line;
  line.program = program;
  for (auto& a : args) {
    if (a.empty()) continue;
    if (StartsWithAny(a, leads) && a.size() > 1) line.switches.push_back(a);
    else line.words.push_back(a);
  }
  return line;
}

std::string Personality(const std::string& argv0) {
  std::string name = argv0.substr(argv0.find_last_of("/\\") + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return dos::UpperCase(name);
}

void Say(const std::string& text) { std::cout << text << '\n' << std::flush; }

std::string HostPath(const std::string& dosPath) { return dos::ResolveHost(dosPath); }

std::string WithDefaultExtension(const std::string& name, const std::string& ext) {
  size_t cut = name.find_last_of("\\/:");
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.empty() || last.find('.') != std::string::npos) return name;
  return name + ext;
}

std::string FindProgram(const std::string& name) {
  for (const std::string& dir : dos::HostPathDirs()) {
    fs::path candidate = fs::path(dir) / name;
    if (dos::IsHostExecutable(candidate)) return fs::absolute(candidate).string();
  }
  return "";
}

int RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& stdinPath, bool quiet) {
  std::string host = FindProgram(name);
  if (host.empty()) {
    Say(name + " is not installed");
    return -1;
  }
  std::vector<std::string> argv{name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::error_code ec;
  fs::path old = fs::current_path(ec);
  fs::current_path(cwd, ec);
  if (ec) {
    Say("cannot enter " + cwd + ": " + ec.message());
    return -1;
  }
  std::cout.flush();
  dos::ExecResult result = dos::RunHostProgram(host, argv, stdinPath, quiet);
  fs::current_path(old, ec);
  if (result.startError) {
    Say("cannot start " + host);
    return -1;
  }
  if (result.status & 0xFF00) return -2;
  return result.status & 0xFF;
}

bool WholeArchiveDestination(const std::string& tool, std::vector<std::string> words,
                             std::string* dest) {
  *dest = CurrentHostDir();
  if (!words.empty() && LooksLikeDirectory(words.front())) {
    *dest = HostPath(words.front());
    words.erase(words.begin());
  }
  if (words.empty()) return true;
  Say(tool + ": extracting single members is not supported here");
  return false;
}

bool UnpackConfined(const std::string& dest, const std::function<bool(const std::string&)>& engine,
                    std::string* error) {
  std::error_code ec;
  fs::path destPath = fs::absolute(dest).lexically_normal();
  if (destPath.filename().empty()) destPath = destPath.parent_path();
  if (!fs::is_directory(LinkStatus(destPath))) {
    fs::create_directories(destPath, ec);
    if (ec) {
      *error = "cannot make directory " + destPath.string() + ": " + ec.message();
      return false;
    }
  }
  dos::ConfinedDir out;
  if (!out.Open(destPath.string(), error)) return false;
  fs::path staging;
  for (int attempt = 0;; ++attempt) {
    staging = dos::TempPathBeside((destPath / "x").string(), "");
    if (fs::create_directory(staging, ec)) break;
    if (ec || attempt > 20) {
      *error = "cannot make a staging directory in " + destPath.string() + ": " + ec.message();
      return false;
    }
  }
  bool ok = engine(staging.string()) && MoveConfined(staging, out, error);
  fs::remove_all(staging, ec);
  return ok;
}

bool CollectMembers(const std::string& fileSpec, const std::vector<std::string>& exclude,
                    PackSet* set, std::string* error) {
  size_t cut = fileSpec.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "" : fileSpec.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? fileSpec : fileSpec.substr(cut + 1);
  set->members.clear();
  if (last.find_first_of("*?") != std::string::npos) {
    set->base = HostPath(dir.empty() ? "." : dir);
    if (!fs::is_directory(LinkStatus(set->base))) {
      *error = "no such directory: " + (dir.empty() ? std::string(".") : dir);
      return false;
    }
    if (last == "*.*" || last == "*") return Walk(set->base, set->base, exclude, &set->members, error);
    std::vector<codecs::Member> all;
    std::error_code ec;
    for (fs::directory_iterator it(set->base, ec), end; !ec && it != end; it.increment(ec)) {
      auto st = LinkStatus(it->path());
      std::string name = it->path().filename().string();
      if (!fs::is_regular_file(st) || !dos::MatchesPattern(name, last) || Excluded(it->path(), exclude))
        continue;
      all.push_back(MemberOf(it->path(), name, st));
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; });
    set->members = all;
    return true;
  }
  std::string host = HostPath(fileSpec);
  auto st = LinkStatus(host);
  if (fs::is_directory(st)) {
    set->base = host;
    return Walk(host, host, exclude, &set->members, error);
  }
  if (fs::is_regular_file(st)) {
    set->base = fs::path(host).parent_path().string();
    if (!Excluded(host, exclude))
      set->members.push_back(MemberOf(host, fs::path(host).filename().string(), st));
    return true;
  }
  *error = fs::exists(st) ? "cannot pack " + fileSpec + ": not a regular file or directory"
                          : "no such file: " + fileSpec;
  return false;
}

bool CollectAll(const std::vector<std::string>& fileSpecs, const std::vector<std::string>& exclude,
                std::vector<PackSet>* sets, std::string* error) {
  sets->clear();
  std::vector<std::string> names;
  for (auto& fileSpec : fileSpecs) {
    PackSet set;
    if (!CollectMembers(fileSpec, exclude, &set, error)) return false;
    for (auto& m : set.members) names.push_back(m.name);
    sets->push_back(set);
  }
  std::sort(names.begin(), names.end());
  auto dup = std::adjacent_find(names.begin(), names.end());
  if (dup != names.end()) {
    *error = "two members would have one name: " + *dup;
    return false;
  }
  return true;
}

std::vector<codecs::Member> Flatten(const std::vector<PackSet>& sets) {
  std::vector<codecs::Member> all;
  for (auto& s : sets) all.insert(all.end(), s.members.begin(), s.members.end());
  return all;
}

void RemovePacked(const std::vector<PackSet>& sets) {
  std::vector<std::string> dirs;
  std::error_code ec;
  for (auto& s : sets)
    for (auto& m : s.members) {
      if (m.isDirectory) dirs.push_back(m.hostPath);
      else fs::remove(m.hostPath, ec);
    }
  std::sort(dirs.begin(), dirs.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
  for (auto& d : dirs) fs::remove(d, ec);  // only when empty
}

void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool IsRegularFile(const std::string& path) { return fs::is_regular_file(LinkStatus(path)); }
bool IsDirectory(const std::string& path) { return fs::is_directory(LinkStatus(path)); }
bool Exists(const std::string& path) { return fs::exists(LinkStatus(path)); }

std::string CurrentHostDir() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

}  // namespace dosbin

namespace dosbin {

std::string ArchiveHost(const std::string& word, const std::string& ext) {
  std::string host = HostPath(word);
  if (Exists(host)) return host;
  std::string withExt = WithDefaultExtension(word, ext);
  return withExt == word ? host : HostPath(withExt);
}

bool LooksLikeDirectory(const std::string& word) {
  if (word.empty()) return false;
  char last = word.back();
  if (last == '\\' || last == '/' || last == ':') return true;
  return IsDirectory(HostPath(word));
}

}  // namespace dosbin

namespace dosbin {

int PackWithWriter(const std::string& tool, const std::string& format, const std::string& archiveWord,
                   const std::string& ext, std::vector<std::string> specs, bool move, const Writer& write) {
  std::string archive = ArchiveHost(archiveWord, ext);
  if (Exists(archive)) {
    Say(tool + ": " + archiveWord + " exists already; cannot add to an existing " + format + " archive");
    return 1;
  }
  if (specs.empty()) specs.push_back("*.*");
  std::string error;
  std::vector<PackSet> sets;
  if (!CollectAll(specs, {archive}, &sets, &error)) {
    Say(tool + ": " + error);
    return 1;
  }
  std::vector<codecs::Member> members = Flatten(sets);
  if (members.empty()) {
    Say(tool + ": nothing to pack");
    return 1;
  }
  if (!write(archive, members, &error)) {
    Say(tool + ": cannot write " + archiveWord + ": " + error);
    return 1;
  }
  if (move) RemovePacked(sets);
  return 0;
}

bool UnarInto(const std::string& archive, const std::string& staging, std::string* error) {
  // Run inside the staging directory with "-o .": unar 1.10 crashes after the last member
  // of a PAK archive when given its own current directory as an absolute path.
  int rc = RunProgram("unar", {"-q", "-f", "-D", "-nr", "-e", "IBM437", "-o", ".", archive}, staging);
  if (rc == 0) return true;
  *error = "unar failed (exit " + std::to_string(rc) + ")";
  return false;
}

bool NomarchInto(const std::string& archive, const std::string& staging, std::string* error) {
  int rc = RunProgram("nomarch", {"-U", archive}, staging);
  if (rc == 0) return true;
  *error = "nomarch failed (exit " + std::to_string(rc) + ")";
  return false;
}

}  // namespace dosbin
