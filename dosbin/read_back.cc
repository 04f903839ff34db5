#include "dosbin/read_back.h"

#include <map>
#include <utility>

#include "codecs/archive.h"
#include "codecs/crc.h"
#include "dosbin/host_paths.h"
#include "platform/host/host_file.h"

namespace dosbin {

bool ReadBackArchive(ArchiveFormat format, const std::string& path, const std::vector<codecs::Member>& packed,
                     std::string* error) {
  std::string bytes;
  std::vector<codecs::ArchiveMember> found;
  if (!codecs::ReadWholeFile(path, &bytes, error)) return false;
  if (!codecs::ExtractMembers(format, path, bytes, &found, error)) {
    *error = "it does not read back: " + *error;
    return false;
  }
  // Each packed file takes one member of its size and CRC-32 from those read back.
  std::multimap<std::pair<size_t, uint32_t>, const codecs::ArchiveMember*> left;
  for (auto& f : found) left.insert({{f.size, f.crc}, &f});
  for (auto& m : packed) {
    if (m.isDirectory) continue;
    std::pair<size_t, uint32_t> want{0, 0};  // the size and the CRC-32
    if (!codecs::ReadFileInPieces(
            m.hostPath,
            [&](const uint8_t* bytes, size_t size) {
              want.first += size;
              want.second = codecs::Crc32(bytes, size, want.second);
            },
            error))
      return false;
    auto match = left.find(want);
    if (match == left.end()) {
      *error = "it does not hold " + m.name + " as packed (" + std::to_string(want.first) + " bytes)";
      return false;
    }
    left.erase(match);
  }
  if (!left.empty()) {
    *error = "it holds " + left.begin()->second->name + ", which was not packed";
    return false;
  }
  return true;
}

Writer ReadBackBeforePlacing(ArchiveFormat format, Writer write) {
  return [format, write](const std::string& archive, const std::vector<codecs::Member>& members,
                         std::string* error) {
    std::string temp = dos::TempPathBeside(archive, ".new");
    if (write(temp, members, error) && ReadBackArchive(format, temp, members, error) &&
        dos::RenameOnto(temp, archive, error))
      return true;
    RemoveQuietly(temp);
    return false;
  };
}

}  // namespace dosbin
