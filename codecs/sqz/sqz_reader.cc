#include "codecs/sqz/sqz_reader.h"

#include "codecs/crc.h"
#include "codecs/file_bytes.h"
#include "codecs/sqz/sqz_decoder.h"
#include "platform/host/confined_dir.h"

namespace codecs {

bool ReadSqzMember(ByteSource& packed, const SqzEntry& e, const ByteSink& out, std::string* error) {
  const std::string who = "member \"" + e.member.name + "\": ";
  if (e.method > kSqzLastPacked) {
    *error = who + "compression method " + std::to_string(e.method) +
             " is not supported (this reader extracts methods 0 to 4)";
    return false;
  }
  uint32_t crc = 0;
  const ByteSink checked = [&](const uint8_t* data, size_t size) {
    crc = Crc32(data, size, crc);
    out(data, size);
  };
  if (e.method != kSqzStored) {
    // Packed members are decoded whole: our writer stores.
    std::string data, input;
    input.reserve(e.compressedSize);
    CopyBytes(packed, e.compressedSize,
              [&](const uint8_t* bytes, size_t n) { input.append(reinterpret_cast<const char*>(bytes), n); });
    if (!DecodeSqzMember(reinterpret_cast<const uint8_t*>(input.data()), input.size(), e.method, e.originalSize,
                         &data, error)) {
      *error = who + *error;
      return false;
    }
    checked(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  } else if (e.compressedSize != e.originalSize) {
    *error = who + "damaged: a stored member whose sizes differ";
    return false;
  } else if (!CopyBytes(packed, e.compressedSize, checked)) {
    *error = who + "truncated";
    return false;
  }
  if (crc != e.crc32) {
    *error = who + "CRC-32 mismatch, the data is damaged";
    return false;
  }
  return true;
}

bool ReadSqzMember(const std::string& bytes, const SqzEntry& e, std::string* data, std::string* error) {
  data->clear();
  MemorySource packed(reinterpret_cast<const uint8_t*>(bytes.data()) + e.dataOffset, e.compressedSize);
  return ReadSqzMember(
      packed, e, [data](const uint8_t* piece, size_t n) { data->append(reinterpret_cast<const char*>(piece), n); },
      error);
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

namespace {

// One file member's data from the archive file to `out`, checked; false, with *error, when
// it does not decode to its sizes and CRC-32 ("<path>: member ...") or cannot be read.
bool ReadSqzMemberFrom(const FileBytes& bytes, const std::string& path, const SqzEntry& e, const ByteSink& out,
                       std::string* error) {
  FileRangeSource packed(bytes.fd(), e.dataOffset, e.compressedSize);
  const bool read = ReadSqzMember(packed, e, out, error);
  if (packed.failed()) *error = "cannot read " + path;
  else if (!read) *error = path + ": " + *error;
  return read && !packed.failed();
}

}  // namespace

bool ExtractSqzArchive(const std::string& path, const std::string& destDir,
                       std::vector<Member>* extracted, std::string* error) {
  extracted->clear();
  FileBytes bytes;
  if (!bytes.Open(path, error)) return false;
  std::vector<SqzEntry> entries;
  const bool parsed = ParseSqzArchive(bytes, &entries, error);
  if (bytes.failed()) *error = "cannot read " + path;
  else if (!parsed) *error = path + ": " + *error;
  if (!parsed || bytes.failed()) return false;
  // Every member checked before anything is written: its data decoded once with nothing
  // kept, then again into its file, so that no member is ever held whole.
  const ByteSink dropped = [](const uint8_t*, size_t) {};
  for (const SqzEntry& e : entries)
    if (!e.member.isDirectory && !ReadSqzMemberFrom(bytes, path, e, dropped, error)) return false;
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
      dos::ConfinedFile file;
      bool wrote = true;
      std::string why;
      const ByteSink written = [&](const uint8_t* data, size_t size) { wrote = wrote && file.Write(data, size, &why); };
      if (!out.OpenFile(m.name, HostTimeFromDos(m.dosDateTime), &file, error) ||
          !ReadSqzMemberFrom(bytes, path, e, written, error))
        return false;
      if (!wrote) *error = why;
      if (!wrote || !file.Commit(error)) return false;
    }
    extracted->push_back(m);
  }
  // Directory dates last: writing files into a directory changes its date.
  for (const Member& d : directories)
    if (!out.MakeDirectory(d.name, HostTimeFromDos(d.dosDateTime), error)) return false;
  return true;
}

}  // namespace codecs
