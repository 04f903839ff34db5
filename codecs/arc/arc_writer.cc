#include "codecs/arc/arc_writer.h"

#include <set>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_member_encoder.h"
#include "codecs/arc/arc_name.h"
#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "platform/host_file.h"

namespace codecs {

bool BuildArcArchive(const std::vector<Member>& members, const ArcWriteOptions& options,
                     std::string* archive, std::string* error) {
  const uint8_t only = options.onlyMethod;
  if (only != 0 && only != kArcStored && only != kArcPacked && only != kArcCrunched && only != kArcSquashed) {
    *error = "ARC method " + std::to_string(only) + " is not one this writer knows (2, 3, 8 or 9)";
    return false;
  }
  std::string out;
  std::set<std::string> names;
  for (const Member& member : members) {
    if (member.isDirectory) {
      *error = "member \"" + member.name + "\": ARC archives hold no directories";
      return false;
    }
    std::string stored;
    if (!ArcStoredName(member.name, &stored, error)) return false;
    if (!names.insert(stored).second) {
      *error = "member \"" + member.name + "\": another member is already stored as " + stored;
      return false;
    }
    std::string data, readError;
    if (!ReadWholeFile(member.hostPath, &data, &readError)) {
      *error = "member \"" + member.name + "\": " + readError;
      return false;
    }
    if (data.size() > UINT32_MAX) {
      *error = "member \"" + member.name + "\": larger than the 4 GiB an ARC member can hold";
      return false;
    }
    EncodedMember encoded = EncodeArcMember(data, options.onlyMethod);
    if (encoded.bytes.size() > UINT32_MAX) {
      *error = "member \"" + member.name + "\": its compressed form exceeds 4 GiB";
      return false;
    }
    out += static_cast<char>(kArcMark);
    out += static_cast<char>(encoded.method);
    std::string field = stored;
    field.resize(kArcNameField, '\0');
    out += field;
    PutLe(out, static_cast<uint32_t>(encoded.bytes.size()), 4);
    PutLe(out, member.dosDateTime >> 16, 2);     // date
    PutLe(out, member.dosDateTime & 0xFFFF, 2);  // time
    PutLe(out, Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 2);
    PutLe(out, static_cast<uint32_t>(data.size()), 4);
    out += encoded.bytes;
  }
  out += static_cast<char>(kArcMark);
  out += '\0';
  *archive = std::move(out);
  return true;
}

bool WriteArcArchive(const std::string& path, const std::vector<Member>& members,
                     const ArcWriteOptions& options, std::string* error) {
  std::string archive;
  if (!BuildArcArchive(members, options, &archive, error)) return false;
  return dos::WriteHostFileWhole(path, archive, error);
}

bool WriteArcArchive(const std::string& path, const std::vector<Member>& members,
                     std::string* error) {
  return WriteArcArchive(path, members, ArcWriteOptions{}, error);
}

}  // namespace codecs
