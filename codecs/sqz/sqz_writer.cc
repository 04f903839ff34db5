#include "codecs/sqz/sqz_writer.h"

#include <cstdint>
#include <set>

#include "codecs/crc.h"
#include "codecs/sqz/sqz_format.h"
#include "platform/confined_dir.h"
#include "platform/host_file.h"

namespace codecs {

namespace {

constexpr size_t kMaxName = 255 - kSqzFixedHeader;

std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

std::string Normalized(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c == '\\') c = '/';
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

bool BuildSqzArchive(const std::vector<Member>& members, std::string* archive, std::string* error) {
  auto fail = [&](const Member& m, const std::string& why) {
    *error = "member \"" + m.name + "\": " + why;
    return false;
  };
  std::set<std::string> files;
  for (const Member& m : members)
    if (!m.isDirectory) files.insert(Folded(Normalized(m.name)));
  std::string out = SqzArchiveHeader();
  std::set<std::string> names;
  for (const Member& m : members) {
    std::string name = Normalized(m.name);
    if (name.empty() || dos::ConfinedPath(name) != name)
      return fail(m, "not a relative path that stays inside the archive");
    if (m.isDirectory) {
      auto below = files.lower_bound(Folded(name) + "/");
      if (below == files.end() || below->rfind(Folded(name) + "/", 0) != 0)
        return fail(m, "SQZ archives hold no directory records, so an empty directory cannot be stored");
      continue;  // its files carry it in their names
    }
    if (name.size() > kMaxName) return fail(m, "name longer than the 237 bytes an SQZ header holds");
    if (!names.insert(Folded(name)).second) return fail(m, "another member has the same name");
    std::string data, readError;
    if (!ReadWholeFile(m.hostPath, &data, &readError)) return fail(m, readError);
    if (data.size() > UINT32_MAX) return fail(m, "larger than the 4 GiB an SQZ member can hold");
    SqzEntry entry;
    entry.member = m;
    entry.method = kSqzStored;
    entry.compressedSize = entry.originalSize = static_cast<uint32_t>(data.size());
    entry.crc32 = Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::string dosName = name;
    for (char& c : dosName)
      if (c == '/') c = '\\';
    out += SqzFileHeader(entry, dosName);
    out += data;
  }
  out += '\0';
  *archive = std::move(out);
  return true;
}

bool WriteSqzArchive(const std::string& path, const std::vector<Member>& members, std::string* error) {
  std::string archive;
  if (!BuildSqzArchive(members, &archive, error)) return false;
  return dos::WriteHostFileWhole(path, archive, error);
}

}  // namespace codecs
