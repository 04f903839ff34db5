#include "codecs/sqz/sqz_writer.h"

#include <cstdint>
#include <set>

#include "codecs/crc.h"
#include "codecs/sqz/sqz_format.h"
#include "codecs/string_output.h"
#include "platform/host/confined_dir.h"
#include "platform/host/host_file.h"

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

// Each member's header goes first with its size and CRC left open, then the file's bytes
// as they are read; the header is written again once they are known.
template <typename Output>
bool WriteArchive(const std::vector<Member>& members, Output& out, std::string* error) {
  auto fail = [&](const Member& m, const std::string& why) {
    *error = "member \"" + m.name + "\": " + why;
    return false;
  };
  std::set<std::string> files;
  for (const Member& m : members)
    if (!m.isDirectory) files.insert(Folded(Normalized(m.name)));
  const std::string archiveHeader = SqzArchiveHeader();
  if (!out.Write(archiveHeader.data(), archiveHeader.size(), error)) return false;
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
    SqzEntry entry;
    entry.member = m;
    entry.method = kSqzStored;
    std::string dosName = name;
    for (char& c : dosName)
      if (c == '/') c = '\\';
    std::string header = SqzFileHeader(entry, dosName);
    const uint64_t headerAt = out.Size();
    if (!out.Write(header.data(), header.size(), error)) return false;
    uint64_t size = 0;
    uint32_t crc = 0;
    bool written = true;
    std::string readError;
    if (!ReadFileInPieces(
            m.hostPath,
            [&](const uint8_t* bytes, size_t n) {
              size += n;
              crc = Crc32(bytes, n, crc);
              written = written && out.Write(bytes, n, error);
            },
            &readError))
      return fail(m, readError);
    if (!written) return false;
    if (size > UINT32_MAX) return fail(m, "larger than the 4 GiB an SQZ member can hold");
    entry.compressedSize = entry.originalSize = static_cast<uint32_t>(size);
    entry.crc32 = crc;
    header = SqzFileHeader(entry, dosName);
    if (!out.Patch(headerAt, header.data(), header.size(), error)) return false;
  }
  return out.Write("", 1, error);
}

}  // namespace

bool BuildSqzArchive(const std::vector<Member>& members, std::string* archive, std::string* error) {
  std::string bytes;
  StringOutput out(&bytes);
  if (!WriteArchive(members, out, error)) return false;
  *archive = std::move(bytes);
  return true;
}

bool WriteSqzArchive(const std::string& path, const std::vector<Member>& members, std::string* error) {
  dos::PendingHostFile out;
  return out.Open(path, error) && WriteArchive(members, out, error) && out.Commit(error);
}

}  // namespace codecs
