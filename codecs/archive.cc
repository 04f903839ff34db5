#include "codecs/archive.h"

#include <fstream>
#include <sstream>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_member_decoder.h"
#include "codecs/arc/arc_writer.h"
#include "codecs/arc/pak_writer.h"
#include "codecs/arj/arj_header.h"
#include "codecs/crc.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/lzh/lzh_header.h"
#include "codecs/lzh/lzh_writer.h"
#include "codecs/sqz/sqz_format.h"
#include "codecs/sqz/sqz_reader.h"
#include "codecs/sqz/sqz_writer.h"
#include "codecs/zip/zip_directory.h"
#include "codecs/zoo/zoo_reader.h"
#include "codecs/zoo/zoo_writer.h"

namespace codecs {

namespace {

using Members = std::vector<ArchiveMember>;

// ZIP and SQZ entries: a Member record with the sizes and the CRC-32 beside it.
template <typename Entry>
void AddFiles(const std::vector<Entry>& entries, Members* out) {
  for (const auto& e : entries)
    if (!e.member.isDirectory) out->push_back({e.member.name, e.originalSize, e.crc32});
}

bool ListZip(const std::string& d, Members* out, ReadAround* around, std::string* error) {
  std::vector<ZipEntry> entries;
  std::string unread;
  if (!ReadZipDirectory(d, &entries, error)) {
    if (!ReadZipFromLocalHeaders(d, &entries, &around->directoryShift, &unread)) return false;
    around->fromLocalHeaders = true;
  }
  AddFiles(entries, out);
  return true;
}

int ZipVolume(const std::string& d) { return ZipVolumeNumber(d); }
int ArjVolume(const std::string& d) { return IsArjVolume(d) ? -1 : 0; }

bool ListArj(const std::string& d, Members* out, ReadAround*, std::string* error) {
  ArjArchive archive;
  if (!ReadArjHeaders(d, &archive, error)) return false;
  for (const auto& m : archive.members)
    if (m.fileType == kArjBinary || m.fileType == kArjText) out->push_back({m.name, m.originalSize, m.crc32});
  return true;
}

bool ListLzh(const std::string& d, Members* out, ReadAround*, std::string* error) {
  std::vector<LzhHeader> headers;
  if (!ReadLzhHeaders(d, &headers, error)) return false;
  size_t end = 0;
  for (const auto& h : headers) {
    if (h.dataOffset > d.size() || h.packedSize > d.size() - h.dataOffset) {
      *error = "LZH member " + h.path + " runs past the end of the archive";
      return false;
    }
    end = h.dataOffset + h.packedSize;
    if (h.method != "-lhd-") out->push_back({LzhUnpackedPath(h.path), h.originalSize, h.crc});
  }
  // Some packers end the last member without the end mark; anything else there is not ours.
  if (end < d.size() && d[end] != '\0') {
    *error = "LZH archive without its end mark at offset " + std::to_string(end);
    return false;
  }
  return true;
}

bool ListArc(const std::string& d, Members* out, ReadAround*, std::string* error) {
  std::istringstream in(d);
  std::vector<ArcEntry> entries;
  std::streamoff end = 0;
  if (!ReadArcHeaders(in, &entries, &end, error)) return false;
  for (const auto& e : entries) out->push_back({e.storedName, e.originalSize, e.crc16});
  return true;
}

bool ListZoo(const std::string& d, Members* out, ReadAround*, std::string* error) {
  std::vector<ZooMember> members;
  if (!ReadZooArchive(d, &members, error)) return false;
  for (const auto& m : members) {
    std::string dir = m.directory;
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    const auto* bytes = reinterpret_cast<const uint8_t*>(m.data.data());
    out->push_back({dir.empty() ? m.name : dir + "/" + m.name, m.originalSize, Crc16(bytes, m.data.size())});
  }
  return true;
}

bool ListSqz(const std::string& d, Members* out, ReadAround*, std::string* error) {
  std::vector<SqzEntry> entries;
  if (!ParseSqzArchive(d, &entries, error)) return false;
  AddFiles(entries, out);
  return true;
}

bool ExtractLzh(const std::string&, const std::string& bytes, Members* out, std::string* error) {
  std::vector<LzhHeader> headers;
  if (!ReadLzhHeaders(bytes, &headers, error)) return false;
  for (auto& h : headers) {
    if (h.method == "-lhd-") continue;
    std::vector<uint8_t> data;
    if (h.dataOffset + h.packedSize > bytes.size() ||
        !DecodeLzhData(h.method, reinterpret_cast<const uint8_t*>(bytes.data()) + h.dataOffset, h.packedSize,
                       h.originalSize, &data, error)) {
      if (error->empty()) *error = "its data runs past the end";
      *error = h.path + ": " + *error;
      return false;
    }
    if (Crc16(data.data(), data.size()) != h.crc) {
      *error = h.path + ": CRC-16 mismatch";
      return false;
    }
    out->push_back({h.path, static_cast<uint32_t>(data.size()), Crc32(data.data(), data.size())});
  }
  return true;
}

bool ExtractZoo(const std::string&, const std::string& bytes, Members* out, std::string* error) {
  std::vector<ZooMember> members;
  if (!ReadZooArchive(bytes, &members, error)) return false;
  for (auto& m : members) out->push_back({m.name, static_cast<uint32_t>(m.data.size()), Crc32Of(m.data)});
  return true;
}

// The headers are read from the file itself, not from a stream holding a copy of its bytes.
bool ExtractArc(const std::string& path, const std::string& bytes, Members* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<ArcEntry> entries;
  std::streamoff end = 0;
  if (!ReadArcHeaders(in, &entries, &end, error)) return false;
  for (auto& e : entries) {
    std::string data;
    if (!DecodeArcMember(reinterpret_cast<const uint8_t*>(bytes.data()) + e.dataOffset, e.packedSize, e.method,
                         e.originalSize, e.crc16, &data, error)) {
      *error = e.storedName + ": " + *error;
      return false;
    }
    out->push_back({e.storedName, static_cast<uint32_t>(data.size()), Crc32Of(data)});
  }
  return true;
}

bool ExtractSqz(const std::string&, const std::string& bytes, Members* out, std::string* error) {
  std::vector<SqzEntry> entries;
  if (!TestSqzBytes(bytes, &entries, error)) return false;
  AddFiles(entries, out);
  return true;
}

using Written = std::vector<Member>;

bool WriteLzh(const std::string& path, const Written& members, const std::string&, std::string* error) {
  return WriteLzhArchive(path, members, error);
}
bool WriteArc(const std::string& path, const Written& members, const std::string&, std::string* error) {
  return WriteArcArchive(path, members, error);
}
bool WriteSqz(const std::string& path, const Written& members, const std::string&, std::string* error) {
  return WriteSqzArchive(path, members, error);
}

// A format's row: its reader of the headers, its volume number in a set, its decoder of every member and its writer
// (neither yet for ZIP and ARJ, whose archives the program's real archivers unpack and pack).
struct FormatRow {
  ArchiveFormat format;
  bool (*list)(const std::string& bytes, Members* out, ReadAround* around, std::string* error);
  int (*volume)(const std::string& bytes);  // none: never a volume of a set
  bool (*extract)(const std::string& path, const std::string& bytes, Members* out, std::string* error);
  bool (*write)(const std::string& path, const Written& members, const std::string& note, std::string* error);
};

constexpr FormatRow kFormats[] = {
    {ArchiveFormat::kZip, ListZip, ZipVolume, nullptr, nullptr},
    {ArchiveFormat::kArj, ListArj, ArjVolume, nullptr, nullptr},
    {ArchiveFormat::kLzh, ListLzh, nullptr, ExtractLzh, WriteLzh},
    {ArchiveFormat::kArc, ListArc, nullptr, ExtractArc, WriteArc},
    {ArchiveFormat::kPak, ListArc, nullptr, ExtractArc, WritePakArchive},
    {ArchiveFormat::kZoo, ListZoo, nullptr, ExtractZoo, WriteZooArchive},
    {ArchiveFormat::kSqz, ListSqz, nullptr, ExtractSqz, WriteSqz},
};

const FormatRow* RowOf(ArchiveFormat format, std::string* error) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return &row;
  *error = std::string("no archive kind ") + static_cast<char>(format);
  return nullptr;
}

}  // namespace

bool ListMembers(ArchiveFormat format, const std::string& bytes, Members* members, std::string* error,
                 ReadAround* around) {
  members->clear();
  ReadAround how;
  const FormatRow* row = RowOf(format, error);
  bool ok = row && row->list(bytes, members, &how, error);
  if (!ok) members->clear();
  if (around) *around = ok ? how : ReadAround{};
  return ok;
}

uint32_t Crc32Of(const std::string& data) {
  return Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

uint32_t Crc16Of(const std::string& data) {
  return Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

int VolumeInASet(ArchiveFormat format, const std::string& bytes) {
  std::string unused;
  const FormatRow* row = RowOf(format, &unused);
  return row && row->volume ? row->volume(bytes) : 0;
}

bool ExtractMembers(ArchiveFormat format, const std::string& path, const std::string& bytes, Members* members,
                    std::string* error) {
  members->clear();
  const FormatRow* row = RowOf(format, error);
  if (row && !row->extract) *error = std::string("no decoder of our own for kind ") + static_cast<char>(format);
  return row && row->extract && row->extract(path, bytes, members, error);
}

ArchiveWriter WriterFor(ArchiveFormat format, const std::string& note) {
  std::string unused;
  const FormatRow* row = RowOf(format, &unused);
  if (!row || !row->write) return {};
  auto write = row->write;
  return [write, note](const std::string& path, const Written& members, std::string* error) {
    return write(path, members, note, error);
  };
}

}  // namespace codecs
