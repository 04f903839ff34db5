#include "dosbin/read_back.h"

#include <map>
#include <utility>

#include "codecs/archive.h"
#include "codecs/crc.h"
#include "dosbin/host_paths.h"
#include "platform/host/host_file.h"

namespace dosbin {

namespace {

// A file member read back: its name, and the size and CRC-32 of its bytes.
struct ReadMember {
  std::string name;
  std::pair<size_t, uint32_t> sum{0, 0};
};

// Keeps no bytes, only what the match needs.
class Summing : public codecs::MemberSink {
 public:
  std::vector<ReadMember> members;
  Take Begin(const codecs::ExtractedMember& m, std::string*) override {
    if (m.isDirectory) return Take::kSkip;
    members.push_back({m.name});
    return Take::kMember;
  }
  bool Data(const uint8_t* bytes, size_t size, std::string*) override {
    auto& sum = members.back().sum;
    sum.first += size;
    sum.second = codecs::Crc32(bytes, size, sum.second);
    return true;
  }
  bool End(std::string*) override { return true; }
};

}  // namespace

bool ReadBackArchive(ArchiveFormat format, const std::string& path, const std::vector<codecs::Member>& packed,
                     std::string* error) {
  Summing found;
  codecs::ExtractFailure failure;
  if (!codecs::ExtractMembers(format, path, &found, &failure)) {
    *error = failure.fault == codecs::ExtractFailure::Fault::kUnread ? failure.reason
                                                                      : "it does not read back: " + codecs::FailureText(failure);
    return false;
  }
  // Each packed file takes one member of its size and CRC-32 from those read back.
  std::multimap<std::pair<size_t, uint32_t>, const ReadMember*> left;
  for (auto& f : found.members) left.insert({f.sum, &f});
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
