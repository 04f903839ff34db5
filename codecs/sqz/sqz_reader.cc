#include "codecs/sqz/sqz_reader.h"

#include "codecs/crc.h"
#include "codecs/sqz/sqz_decoder.h"
#include "platform/host/confined_dir.h"


namespace codecs {

bool ReadSqzMember(const std::string& bytes, const SqzEntry& e, std::string* data, std::string* error) {
  const std::string who = "member \"" + e.member.name + "\": ";
  if (e.method > kSqzLastPacked) {
    *error = who + "compression method " + std::to_string(e.method) +
             " is not supported (this reader extracts methods 0 to 4)";
    return false;
  }
  if (e.method != kSqzStored) {
    const uint8_t* packed = reinterpret_cast<const uint8_t*>(bytes.data()) + e.dataOffset;
    if (!DecodeSqzMember(packed, e.compressedSize, e.method, e.originalSize, data, error)) {
      *error = who + *error;
      return false;
    }
  } else if (e.compressedSize != e.originalSize) {
    *error = who + "damaged: a stored member whose sizes differ";
    return false;
  } else {
    *data = bytes.substr(e.dataOffset, e.compressedSize);
  }
  if (Crc32(reinterpret_cast<const uint8_t*>(data->data()), data->size()) != e.crc32) {
    *error = who + "CRC-32 mismatch, the data is damaged";
    return false;
  }
  return true;
}

bool ListSqzArchive(const std::string& path, std::vector<SqzEntry>* entries, std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  if (!ParseSqzArchive(bytes, entries, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool TestSqzBytes(const std::string& bytes, std::vector<SqzEntry>* entries, std::string* error) {
  if (!ParseSqzArchive(bytes, entries, error)) return false;
  std::string data;
  for (const SqzEntry& e : *entries)
    if (!e.member.isDirectory && !ReadSqzMember(bytes, e, &data, error)) return false;
  return true;
}

bool ExtractSqzArchive(const std::string& path, const std::string& destDir,
                       std::vector<Member>* extracted, std::string* error) {
  extracted->clear();
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  std::vector<SqzEntry> entries;
  if (!TestSqzBytes(bytes, &entries, error)) {
    *error = path + ": " + *error;
    return false;
  }
  dos::ConfinedDir out;
  if (!out.Open(destDir, error)) return false;
  std::vector<Member> directories;
  for (const SqzEntry& e : entries) {
    Member m = e.member;
    m.name = dos::ConfinedPath(e.member.name);
    if (m.name.empty()) {
      *error = path + ": member \"" + e.member.name + "\" has no usable name";
      return false;
    }
    m.hostPath = destDir + "/" + m.name;
    if (e.member.isDirectory) {
      if (!out.MakeDirectory(m.name, -1, error)) return false;
      directories.push_back(m);
    } else {
      std::string data;
      if (!ReadSqzMember(bytes, e, &data, error) ||
          !out.WriteFile(m.name, data, HostTimeFromDos(m.dosDateTime), error))
        return false;
    }
    extracted->push_back(m);
  }
  // Directory dates last: writing files into a directory changes its date.
  for (const Member& d : directories)
    if (!out.MakeDirectory(d.name, HostTimeFromDos(d.dosDateTime), error)) return false;
  return true;
}

}  // namespace codecs
