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
  const bool claimed = m.claimedSize != 0xFFFFFFFF;
  PutLe32(s, claimed ? m.claimedSize : static_cast<uint32_t>(m.packed.size()));
  PutLe32(s, claimed ? m.claimedSize : static_cast<uint32_t>(m.original.size()));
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
    PutLe16(central, m.madeBy);
    central += CommonFields(m);
    PutLe16(central, 0);  // extra field
    PutLe16(central, 0);  // comment
    PutLe16(central, 0);  // disk
    PutLe16(central, 0);  // internal attributes
    PutLe32(central, m.externalAttributes);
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
  std::vector<PackedMember> stored;
  for (const ZipMember& m : members) {
    PackedMember p;
    p.name = m.name;
    p.packed = p.original = m.data;
    p.dosDateTime = 0x00210000;  // 1 January 1980, midnight
    p.madeBy = m.mode ? (3 << 8) | 20 : 20;
    p.externalAttributes = m.mode << 16;
    p.claimedSize = m.claimedSize;
    stored.push_back(p);
  }
  return ZipArchiveOf(stored);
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

std::string StoredLzhLevel3(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (auto& [path, data] : members) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    for (char& c : dir)
      if (c == '/') c = '\xFF';
    std::string extended;
    for (auto& [type, payload] : {std::pair{'\x01', name}, std::pair{'\x02', dir}}) {
      if (payload.empty()) continue;
      std::string e(1, type);
      e += payload;
      std::string size;
      PutLe32(size, static_cast<uint32_t>(e.size() + 4));
      extended += size + e;  // the size of this one, at the end of the one before
    }
    std::string h;
    PutLe16(h, 4);  // the word size of level 3
    h += "-lh0-";
    PutLe32(h, static_cast<uint32_t>(data.size()));
    PutLe32(h, static_cast<uint32_t>(data.size()));
    PutLe32(h, 757382400);  // 1994-01-01 00:00 UTC
    h += '\x20';
    h += '\x03';
    PutLe16(h, codecs::Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    h += 'M';
    PutLe32(h, static_cast<uint32_t>(28 + extended.size() + 4));
    out += h + extended + std::string(4, '\0') + data;
  }
  return out + '\0';
}

}  // namespace testkit
