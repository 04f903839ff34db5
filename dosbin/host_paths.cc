#include "dosbin/host_paths.h"

#include <system_error>

#include "platform/dos/dos_path.h"

namespace fs = std::filesystem;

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

fs::file_status LinkStatus(const fs::path& path) {
  std::error_code ec;
  // The work directory handed down is reached through its descriptor's link, the one link
  // that is not an upload's: it is the directory itself.
  return dos::IsPassedWorkDir(path.string()) ? fs::status(path, ec) : fs::symlink_status(path, ec);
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
