#include "dosbin/pack_set.h"

#include <algorithm>

#include "dosbin/host_paths.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/host/host_file.h"
#include "platform/host/host_tree.h"

namespace dosbin {

namespace {

codecs::Member MemberOf(const std::string& host, const std::string& name, const dos::HostStat& st) {
  codecs::Member m;
  m.name = name;
  m.hostPath = host;
  m.isDirectory = st.kind == dos::HostKind::kDirectory;
  dos::HostStat through = dos::StatHost(host, true);
  m.dosDateTime = through.kind == dos::HostKind::kNone ? dos::PackTime(dos::DateTime{})
                                                      : dos::PackedFromHost(through.mtime);
  m.attributes = m.isDirectory ? 0x10 : 0x20;
  if (!st.ownerWrites) m.attributes |= 0x01;
  return m;
}

bool Excluded(const std::string& path, const std::vector<std::string>& exclude) {
  for (auto& e : exclude)
    if (dos::LexicallyNormalPath(path) == dos::LexicallyNormalPath(e) || dos::SameHostEntry(path, e)) return true;
  return false;
}

// Everything below `dir` (named `prefix` from the set's base), sorted by name, directories
// before their contents.
bool Walk(const std::string& dir, const std::string& prefix, const std::vector<std::string>& exclude,
          std::vector<codecs::Member>* out, std::string* error) {
  std::vector<std::string> names;
  std::string reason;
  if (!dos::HostDirNames(dir, &names, &reason)) {
    *error = "cannot read directory " + dir + ": " + reason;
    return false;
  }
  std::sort(names.begin(), names.end());
  for (auto& entry : names) {
    std::string path = dos::JoinHostPath(dir, entry);
    if (Excluded(path, exclude)) continue;
    auto st = LinkStatus(path);
    std::string name = prefix + entry;
    if (st.kind == dos::HostKind::kDirectory) {
      out->push_back(MemberOf(path, name, st));
      if (!Walk(path, name + "/", exclude, out, error)) return false;
    } else if (st.kind == dos::HostKind::kFile) {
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
    if (!IsDirectory(set->base)) {
      *error = "no such directory: " + (dir.empty() ? std::string(".") : dir);
      return false;
    }
    if (last == "*.*" || last == "*") return Walk(set->base, "", exclude, &set->members, error);
    std::vector<codecs::Member> all;
    std::vector<std::string> names;
    std::string unread;
    // A directory that cannot be read matches nothing, as an empty one.
    static_cast<void>(dos::HostDirNames(set->base, &names, &unread));
    for (const std::string& name : names) {
      std::string path = dos::JoinHostPath(set->base, name);
      auto st = LinkStatus(path);
      if (st.kind != dos::HostKind::kFile || !dos::MatchesPattern(name, last) || Excluded(path, exclude))
        continue;
      all.push_back(MemberOf(path, name, st));
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; });
    set->members = all;
    return true;
  }
  std::string host = HostPath(fileSpec);
  auto st = LinkStatus(host);
  if (st.kind == dos::HostKind::kDirectory) {
    set->base = host;
    return Walk(host, "", exclude, &set->members, error);
  }
  if (st.kind == dos::HostKind::kFile) {
    set->base = dos::HostParentDir(host);
    if (!Excluded(host, exclude)) set->members.push_back(MemberOf(host, host.substr(host.rfind('/') + 1), st));
    return true;
  }
  *error = st.kind != dos::HostKind::kNone ? "cannot pack " + fileSpec + ": not a regular file or directory"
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
  for (auto& s : sets)
    for (auto& m : s.members) {
      if (m.isDirectory) dirs.push_back(m.hostPath);
      else RemoveQuietly(m.hostPath);
    }
  std::sort(dirs.begin(), dirs.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
  for (auto& d : dirs) RemoveQuietly(d);  // only when empty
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
