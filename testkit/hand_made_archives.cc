#include "testkit/hand_made_archives.h"

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/member.h"

namespace testkit {

using codecs::PutLe16;
using codecs::PutLe32;

namespace {

// The fields local and central headers share, from "version needed" to the name length.
std::string CommonFields(const PackedMember& m) {
  std::string s;
  PutLe16(s, 10);  // version needed: 1.0
  PutLe16(s, m.flags);
  PutLe16(s, m.method);
  PutLe32(s, m.dosDateTime);  // time in the low word comes first
  PutLe32(s, codecs::Crc32(reinterpret_cast<const uint8_t*>(m.original.data()), m.original.size()));
  PutLe32(s, static_cast<uint32_t>(m.packed.size()));
  PutLe32(s, static_cast<uint32_t>(m.original.size()));
  PutLe16(s, static_cast<uint32_t>(m.name.size()));
  return s;
}

}  // namespace

std::string ZipArchiveOf(const std::vector<PackedMember>& members, const std::string& comment) {
  std::string archive, central;
  for (const PackedMember& m : members) {
    const uint32_t local = static_cast<uint32_t>(archive.size());
    archive += "PK\3\4" + CommonFields(m);
    PutLe16(archive, 0);  // extra field
    archive += m.name + m.packed;
    central += "PK\1\2";
    PutLe16(central, 10);  // made by: PKZIP 1.0 on DOS
    central += CommonFields(m);
    PutLe16(central, 0);  // extra field
    PutLe16(central, 0);  // comment
    PutLe16(central, 0);  // disk
    PutLe16(central, 0);  // internal attributes
    PutLe32(central, 0x20);
    PutLe32(central, local);
    central += m.name;
  }
  const uint32_t directory = static_cast<uint32_t>(archive.size());
  archive += central + "PK\5\6";
  PutLe32(archive, 0);  // this disk, the directory's disk
  PutLe16(archive, static_cast<uint32_t>(members.size()));
  PutLe16(archive, static_cast<uint32_t>(members.size()));
  PutLe32(archive, static_cast<uint32_t>(central.size()));
  PutLe32(archive, directory);
  PutLe16(archive, static_cast<uint32_t>(comment.size()));
  return archive + comment;
}

size_t EndRecordOffset(const std::string& archive) { return archive.rfind("PK\5\6"); }

size_t CentralDirectoryOffset(const std::string& archive) { return archive.find("PK\1\2"); }

std::string StoredZip(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (auto& m : members) {
    uint32_t crc = codecs::Crc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size());
    uint32_t size = m.claimedSize != 0xFFFFFFFF ? m.claimedSize : static_cast<uint32_t>(m.data.size());
    uint32_t offset = static_cast<uint32_t>(out.size());
    auto header = [&](std::string& h, bool isCentral) {
      PutLe32(h, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) PutLe16(h, m.mode ? (3 << 8) | 20 : 20);
      PutLe16(h, 10);    // version needed
      PutLe16(h, 0);     // flags
      PutLe16(h, 0);     // stored
      PutLe16(h, 0);     // time
      PutLe16(h, 0x21);  // date: 1 January 1980
      PutLe32(h, crc);
      PutLe32(h, size);
      PutLe32(h, size);
      PutLe16(h, static_cast<unsigned>(m.name.size()));
      PutLe16(h, 0);
      if (isCentral) {
        PutLe16(h, 0);
        PutLe16(h, 0);
        PutLe16(h, 0);
        PutLe32(h, m.mode << 16);
        PutLe32(h, offset);
      }
      h += m.name;
    };
    header(out, false);
    out += m.data;
    header(central, true);
  }
  uint32_t centralAt = static_cast<uint32_t>(out.size());
  out += central;
  PutLe32(out, 0x06054b50);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<unsigned>(members.size()));
  PutLe16(out, static_cast<unsigned>(members.size()));
  PutLe32(out, static_cast<uint32_t>(central.size()));
  PutLe32(out, centralAt);
  PutLe16(out, 0);
  return out;
}

std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (auto& [name, data] : members) {
    std::string h = "-lh0-";
    PutLe32(h, static_cast<uint32_t>(data.size()));
    PutLe32(h, static_cast<uint32_t>(data.size()));
    PutLe16(h, 0x6000);  // 12:00:00
    PutLe16(h, 0x1C21);  // 1 January 1994
    h += '\x20';
    h += '\0';  // level 0
    h += static_cast<char>(name.size());
    h += name;
    PutLe16(h, codecs::Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    uint8_t sum = 0;
    for (unsigned char c : h) sum = static_cast<uint8_t>(sum + c);
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum);
    out += h + data;
  }
  return out + '\0';
}

}  // namespace testkit
