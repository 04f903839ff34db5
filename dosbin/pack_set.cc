#include "dosbin/pack_set.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "dosbin/host_paths.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/host/host_file.h"

namespace fs = std::filesystem;

namespace dosbin {

namespace {

time_t HostTime(fs::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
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
    // A pattern that matches nothing is a mistake (a name cut short, a directory
    // mistyped): packing what the others match would make an archive short of it.
    if (set.members.empty() && fileSpecs.size() > 1) {
      *error = "no file matches " + fileSpec;
      return false;
    }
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

bool PlaceOverMember(const std::vector<PackSet>& sets, const std::string& made, const std::string& archive,
                     std::string* error) {
  RemovePacked(sets);
  bool taken = false;
  if (dos::RenameToNew(made, archive, &taken, error)) return true;
  *error += "; what was packed is kept in " + made;
  return false;
}

bool IsMember(const std::vector<PackSet>& sets, const std::string& hostPath) {
  std::string identity = dos::FileIdentity(hostPath);
  for (const PackSet& set : sets)
    for (const codecs::Member& m : set.members)
      if (!identity.empty() && !m.isDirectory && dos::FileIdentity(m.hostPath) == identity) return true;
  return false;
}

bool CollectForArchive(const std::vector<std::string>& specs, const std::string& archive, const std::string& temp,
                       bool move, std::vector<PackSet>* sets, bool* inner, std::string* error) {
  *inner = false;
  if (move && Exists(archive)) {
    std::vector<PackSet> all;
    if (CollectAll(specs, {temp}, &all, error) && IsMember(all, archive)) {
      *sets = std::move(all);
      *inner = true;
      return true;
    }
  }
  return CollectAll(specs, {archive, temp}, sets, error);
}

}  // namespace dosbin
