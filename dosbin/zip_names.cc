#include "dosbin/zip_names.h"

#include <algorithm>
#include <map>

#include "codecs/zip/zip_directory.h"
#include "platform/host/confined_dir.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_process.h"

namespace dosbin {

namespace {

bool ReadAsCodePage(const codecs::ZipEntry& e) { return (e.flags & codecs::kZipFlagUtf8) == 0; }

bool NeedsNames(const std::vector<codecs::ZipEntry>& entries) {
  for (auto& e : entries)
    if (ReadAsCodePage(e))
      for (char c : e.member.name)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// The names `unzip -Z1` shows, one a line in the order of the central directory.
bool ShownNames(const std::string& archive, std::vector<std::string>* names, std::string* error) {
  dos::CapturedCommand list;
  list.argv = {"unzip", "-Z1", archive};
  dos::CapturedRun run = dos::RunCaptured(list);
  if (run.exitCode != 0) {
    *error = "unzip could not list the names (exit " + std::to_string(run.exitCode) + ")";
    return false;
  }
  *names = Split(run.output, '\n');
  if (names->back().empty()) names->pop_back();
  return true;
}

// The members as our reader finds them: the central directory, else the local headers when
// the directory is out of place; none when neither reads.
std::vector<codecs::ZipEntry> ZipEntries(const std::string& archive) {
  std::string bytes, unread;
  std::vector<codecs::ZipEntry> entries;
  if (codecs::ReadWholeFile(archive, &bytes, &unread)) static_cast<void>(codecs::ReadZipEntries(bytes, &entries, &unread));
  return entries;
}

int Depth(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')); }

}  // namespace

bool RestoreZipNames(const std::string& archive, const std::string& staging, std::string* error) {
  const std::vector<codecs::ZipEntry> entries = ZipEntries(archive);
  if (!NeedsNames(entries)) return true;
  std::vector<std::string> shown;
  if (!ShownNames(archive, &shown, error)) return false;
  if (shown.size() != entries.size()) {
    *error = "unzip lists " + std::to_string(shown.size()) + " names for the " + std::to_string(entries.size()) +
             " members of " + archive;
    return false;
  }
  // Each path unzip made (one part longer at a time) -> the last part it stands for.
  std::map<std::string, std::string> meant;
  for (size_t i = 0; i < entries.size(); ++i) {
    // unzip converts the names of some hosts only (those of DOS): a name it left as stored
    // stays as it is.
    std::string from = dos::ConfinedPath(shown[i]), to = from;
    if (from != dos::ConfinedPath(entries[i].member.name)) to = dos::ConfinedPath(codecs::ZipHostName(entries[i]));
    std::vector<std::string> a = Split(from, '/'), b = Split(to, '/');
    if (from.empty() || a.size() != b.size()) continue;
    std::string key;
    for (size_t k = 0; k < a.size(); ++k) {
      key += (k ? "/" : "") + a[k];
      auto [at, added] = meant.emplace(key, b[k]);
      if (!added && at->second != b[k]) {
        *error = "unzip shows \"" + at->second + "\" and \"" + b[k] + "\" alike, as \"" + key + "\"";
        return false;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> renames(meant.begin(), meant.end());
  std::stable_sort(renames.begin(), renames.end(),
                   [](const auto& x, const auto& y) { return Depth(x.first) > Depth(y.first); });
  dos::ConfinedDir out;
  if (!out.Open(staging, error)) return false;
  for (auto& [from, to] : renames) {
    if (from.substr(from.rfind('/') + 1) == to ||
        dos::StatHost(dos::JoinHostPath(staging, from)).kind == dos::HostKind::kNone)
      continue;
    if (!out.Rename(from, to, error)) return false;
  }
  return true;
}

}  // namespace dosbin
