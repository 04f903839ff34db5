#include "dosbin/read_back.h"

#include <map>
#include <fstream>
#include <utility>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_member_decoder.h"
#include "codecs/crc.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/lzh/lzh_header.h"
#include "codecs/sqz/sqz_reader.h"
#include "codecs/zoo/zoo_reader.h"
#include "dosbin/host_paths.h"
#include "platform/host_file.h"

namespace dosbin {

namespace {

struct Found {
  std::string name;
  size_t size = 0;
  uint32_t crc32 = 0;
};

Found Of(const std::string& name, const std::string& data) {
  return {name, data.size(), codecs::Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size())};
}

bool ReadLzh(const std::string& bytes, std::vector<Found>* found, std::string* error) {
  std::vector<codecs::LzhHeader> headers;
  if (!codecs::ReadLzhHeaders(bytes, &headers, error)) return false;
  for (auto& h : headers) {
    if (h.method == "-lhd-") continue;
    std::vector<uint8_t> out;
    if (h.dataOffset + h.packedSize > bytes.size() ||
        !codecs::DecodeLzhData(h.method, reinterpret_cast<const uint8_t*>(bytes.data()) + h.dataOffset,
                               h.packedSize, h.originalSize, &out, error)) {
      if (error->empty()) *error = "its data runs past the end";
      *error = h.path + ": " + *error;
      return false;
    }
    if (codecs::Crc16(out.data(), out.size()) != h.crc) {
      *error = h.path + ": CRC-16 mismatch";
      return false;
    }
    found->push_back({h.path, out.size(), codecs::Crc32(out.data(), out.size())});
  }
  return true;
}

bool ReadZoo(const std::string& bytes, std::vector<Found>* found, std::string* error) {
  std::vector<codecs::ZooMember> members;
  if (!codecs::ReadZooArchive(bytes, &members, error)) return false;
  for (auto& m : members) found->push_back(Of(m.name, m.data));
  return true;
}

// The headers are read from the file itself, not from a stream holding a copy of its bytes.
bool ReadArc(const std::string& path, const std::string& bytes, std::vector<Found>* found, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<codecs::ArcEntry> entries;
  std::streamoff end = 0;
  if (!codecs::ReadArcHeaders(in, &entries, &end, error)) return false;
  for (auto& e : entries) {
    std::string data;
    if (!codecs::DecodeArcMember(reinterpret_cast<const uint8_t*>(bytes.data()) + e.dataOffset, e.packedSize,
                                 e.method, e.originalSize, e.crc16, &data, error)) {
      *error = e.storedName + ": " + *error;
      return false;
    }
    found->push_back(Of(e.storedName, data));
  }
  return true;
}

bool ReadSqz(const std::string& bytes, std::vector<Found>* found, std::string* error) {
  std::vector<codecs::SqzEntry> entries;
  if (!codecs::TestSqzBytes(bytes, &entries, error)) return false;
  for (auto& e : entries)
    if (!e.member.isDirectory) found->push_back({e.member.name, e.originalSize, e.crc32});
  return true;
}

bool ReadFiles(ArchiveFormat format, const std::string& path, const std::string& bytes, std::vector<Found>* found,
               std::string* error) {
  switch (format) {
    case ArchiveFormat::kLzh: return ReadLzh(bytes, found, error);
    case ArchiveFormat::kZoo: return ReadZoo(bytes, found, error);
    case ArchiveFormat::kArc: return ReadArc(path, bytes, found, error);
    case ArchiveFormat::kSqz: return ReadSqz(bytes, found, error);
  }
  return false;
}

}  // namespace

bool ReadBackArchive(ArchiveFormat format, const std::string& path, const std::vector<codecs::Member>& packed,
                     std::string* error) {
  std::string bytes;
  std::vector<Found> found;
  if (!codecs::ReadWholeFile(path, &bytes, error)) return false;
  if (!ReadFiles(format, path, bytes, &found, error)) {
    *error = "it does not read back: " + *error;
    return false;
  }
  // Each packed file takes one member of its size and CRC-32 from those read back.
  std::multimap<std::pair<size_t, uint32_t>, const Found*> left;
  for (auto& f : found) left.insert({{f.size, f.crc32}, &f});
  for (auto& m : packed) {
    if (m.isDirectory) continue;
    Found want{m.name, 0, 0};
    if (!codecs::ReadFileInPieces(
            m.hostPath,
            [&](const uint8_t* bytes, size_t size) {
              want.size += size;
              want.crc32 = codecs::Crc32(bytes, size, want.crc32);
            },
            error))
      return false;
    auto match = left.find({want.size, want.crc32});
    if (match == left.end()) {
      *error = "it does not hold " + m.name + " as packed (" + std::to_string(want.size) + " bytes)";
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
