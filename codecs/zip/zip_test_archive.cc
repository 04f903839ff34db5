#include "codecs/zip/zip_test_archive.h"

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/member.h"

namespace codecs::testing {

namespace {

// The fields local and central headers share, from "version needed" to the name length.
std::string CommonFields(const PackedMember& m) {
  std::string s;
  PutLe16(s, 10);  // version needed: 1.0
  PutLe16(s, m.flags);
  PutLe16(s, m.method);
  PutLe32(s, m.dosDateTime);  // time in the low word comes first
  PutLe32(s, Crc32(reinterpret_cast<const uint8_t*>(m.original.data()), m.original.size()));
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

}  // namespace codecs::testing
