#include "dosbin/host_paths.h"

#include "platform/dos/dos_path.h"

namespace dosbin {

std::string HostPath(const std::string& dosPath) { return dos::ResolveHost(dosPath); }

std::string WithDefaultExtension(const std::string& name, const std::string& ext) {
  size_t cut = name.find_last_of("\\/:");
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.empty() || last.find('.') != std::string::npos) return name;
  return name + ext;
}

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

bool NamesDirectory(const std::string& word) {
  return LooksLikeDirectory(word) || (word.size() >= 2 && word[1] == ':');
}

dos::HostStat LinkStatus(const std::string& path) {
  // The work directory handed down is reached through its descriptor's link, the one link
  // that is not an upload's: it is the directory itself.
  return dos::StatHost(path, dos::IsPassedWorkDir(path));
}

// Whatever is left (gone already, or a directory not empty) is no failure of the caller's.
void RemoveQuietly(const std::string& path) { static_cast<void>(dos::RemoveHostEntry(path)); }

bool IsRegularFile(const std::string& path) { return LinkStatus(path).kind == dos::HostKind::kFile; }
bool IsDirectory(const std::string& path) { return LinkStatus(path).kind == dos::HostKind::kDirectory; }
bool Exists(const std::string& path) { return LinkStatus(path).kind != dos::HostKind::kNone; }

std::string CurrentHostDir() { return dos::AbsoluteHostPath(""); }

}  // namespace dosbin
