#include "codecs/archive.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_member_decoder.h"
#include "codecs/arc/arc_writer.h"
#include "codecs/arc/pak_paths.h"
#include "codecs/arc/pak_writer.h"
#include "codecs/arj/arj_header.h"
#include "codecs/byte_stream.h"
#include "codecs/crc.h"
#include "codecs/file_bytes.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/lzh/lzh_header.h"
#include "codecs/lzh/lzh_writer.h"
#include "codecs/sqz/sqz_decoder.h"
#include "codecs/sqz/sqz_format.h"
#include "codecs/sqz/sqz_reader.h"
#include "codecs/sqz/sqz_writer.h"
#include "codecs/zip/zip_directory.h"
#include "codecs/zip/zip_member.h"
#include "codecs/zoo/zoo_reader.h"
#include "codecs/zoo/zoo_writer.h"
#include "platform/host/confined_dir.h"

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
  if (!ReadZipEntries(d, &entries, error, &around->directoryShift, &around->fromLocalHeaders)) return false;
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

// ZOO keeps a member's directory apart from its name.
std::string ZooStoredPath(const ZooMember& m) {
  std::string dir = m.directory;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir.empty() ? m.name : dir + "/" + m.name;
}

bool ListZoo(const std::string& d, Members* out, ReadAround*, std::string* error) {
  std::vector<ZooMember> members;
  if (!ReadZooArchive(d, &members, error)) return false;
  for (const auto& m : members) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(m.data.data());
    out->push_back({ZooStoredPath(m), m.originalSize, Crc16(bytes, m.data.size())});
  }
  return true;
}

bool ListSqz(const std::string& d, Members* out, ReadAround*, std::string* error) {
  std::vector<SqzEntry> entries;
  if (!ParseSqzArchive(d, &entries, error)) return false;
  AddFiles(entries, out);
  return true;
}

using Fault = ExtractFailure::Fault;
bool Fail(ExtractFailure* failure, Fault fault, const std::string& member, const std::string& reason) {
  *failure = {fault, member, reason};
  return false;
}

bool OpenArchive(const std::string& path, FileBytes* bytes, ExtractFailure* failure) {
  std::string error;
  return bytes->Open(path, &error) || Fail(failure, Fault::kUnread, "", error);
}

// A member's data read from the file failed: the file changed or the device failed.
bool Unread(const std::string& path, ExtractFailure* failure) {
  return Fail(failure, Fault::kUnread, "", "cannot read " + path);
}

// Runs `decode` over a member's data, `size` bytes from `at` in the file; false, with
// *failure: kUnread when the file could not be read, else `fault` with the decoder's text.
bool DecodeRange(const FileBytes& bytes, const std::string& path, uint64_t at, uint64_t size,
                 const std::function<bool(ByteSource& packed, std::string* why)>& decode, Fault fault,
                 const std::string& member, ExtractFailure* failure) {
  FileRangeSource packed(bytes.fd(), at, size);
  std::string why;
  const bool decoded = decode(packed, &why);
  if (packed.failed()) return Unread(path, failure);
  return decoded || Fail(failure, fault, member, why);
}

// One member to the sink: its record, then, when taken, its bytes as `decode` hands them
// on, a piece at a time (false, with *failure, when they do not come out whole and checked), then
// its end.
template <typename Decode>
bool Hand(MemberSink* sink, const ExtractedMember& member, Decode decode, ExtractFailure* failure) {
  std::string error;
  const MemberSink::Take take = sink->Begin(member, &error);
  if (take == MemberSink::Take::kSkip) return true;
  if (take == MemberSink::Take::kStop) return Fail(failure, Fault::kReceiver, "", error);
  // Once the receiver refuses a piece, the rest are dropped and the decoding's end tells it.
  bool refused = false;
  const ByteSink piece = [&](const uint8_t* bytes, size_t size) {
    if (!refused && size != 0) refused = !sink->Data(bytes, size, &error);
  };
  const bool decoded = member.isDirectory || decode(piece, failure);
  if (refused) return Fail(failure, Fault::kReceiver, "", error);
  if (!decoded) return false;
  return sink->End(&error) || Fail(failure, Fault::kReceiver, "", error);
}

bool ExtractLzh(const std::string& path, MemberSink* sink, ExtractFailure* failure) {
  FileBytes bytes;
  std::string error;
  std::vector<LzhHeader> headers;
  if (!OpenArchive(path, &bytes, failure)) return false;
  if (!ReadLzhHeaders(bytes, &headers, &error)) return Fail(failure, Fault::kArchive, "", error);
  if (bytes.failed()) return Unread(path, failure);
  for (const LzhHeader& h : headers) {
    ExtractedMember m;
    m.name = h.path;
    m.path = LzhUnpackedPath(h.path);
    m.isDirectory = h.method == "-lhd-";
    m.size = h.originalSize;
    m.unixStamp = h.level >= 2;
    m.stamp = h.stamp;
    if (h.level < 2) m.attributes = h.attributes;
    m.method = h.method;
    m.decodable = IsKnownLzhMethod(h.method);
    auto decode = [&](const ByteSink& piece, ExtractFailure* failure) {
      if (h.dataOffset > bytes.size() || h.packedSize > bytes.size() - h.dataOffset)
        return Fail(failure, Fault::kCut, h.path, "its data runs past the end");
      uint16_t crc = 0;
      const ByteSink checked = [&](const uint8_t* data, size_t size) {
        crc = Crc16(data, size, crc);
        piece(data, size);
      };
      auto lzh = [&](ByteSource& packed, std::string* why) {
        return DecodeLzhStream(h.method, packed, h.packedSize, h.originalSize, checked, why);
      };
      if (!DecodeRange(bytes, path, h.dataOffset, h.packedSize, lzh, Fault::kData, h.path, failure)) return false;
      return crc == h.crc || Fail(failure, Fault::kCheck, h.path, "CRC-16 mismatch");
    };
    if (!Hand(sink, m, decode, failure)) return false;
  }
  return true;
}

bool ExtractZoo(const std::string& path, MemberSink* sink, ExtractFailure* failure) {
  FileBytes bytes;
  std::string error;
  if (!OpenArchive(path, &bytes, failure)) return false;
  bool handed = true;  // false once a member failed or the receiver stopped
  const bool walked = WalkZooArchive(
      bytes,
      [&](const ZooEntry& z) {
        ExtractedMember m;
        m.name = ZooStoredPath(z.member);
        m.path = ZooConfinedPath(z.member.directory, z.member.name);
        m.size = z.member.originalSize;
        m.stamp = z.member.dosDateTime;
        m.method = "method " + std::to_string(z.member.method);
        m.decodable = true;
        auto decode = [&](const ByteSink& piece, ExtractFailure* failure) {
          auto zoo = [&](ByteSource& packed, std::string* why) { return DecodeZooData(packed, z, piece, why); };
          return DecodeRange(bytes, path, z.dataAt, z.storedSize, zoo, Fault::kArchive, "", failure);
        };
        handed = Hand(sink, m, decode, failure);
        return handed;
      },
      &error);
  if (!handed) return false;
  if (bytes.failed()) return Unread(path, failure);
  return walked || Fail(failure, Fault::kArchive, "", error);
}

std::string ArcMethodName(int method) {
  static const char* const kNames[] = {"",         "stored",   "stored",   "packed",   "squeezed", "crunched",
                                       "crunched", "crunched", "crunched", "squashed", "crushed",  "distilled"};
  return method >= 1 && method <= 11 ? kNames[method] : "method " + std::to_string(method);
}

// ARC and PAK alike; a PAK's path records give each member its directory.
bool ExtractArc(const std::string& path, MemberSink* sink, ExtractFailure* failure) {
  FileBytes bytes;
  std::string error;
  if (!OpenArchive(path, &bytes, failure)) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<ArcEntry> entries;
  std::streamoff end = 0;
  if (!ReadArcHeaders(in, &entries, &end, &error)) return Fail(failure, Fault::kArchive, "", error);
  std::vector<std::string> dirs(entries.size());
  // What follows the end mark: PAK's records, read as one string.
  const size_t tail = std::min(static_cast<size_t>(end), bytes.size());
  if (!ReadPakPaths(bytes.substr(tail, bytes.size() - tail), 0, &dirs))
    return Fail(failure, Fault::kArchive, "", "records after the end mark that are not PAK's paths or remarks");
  if (bytes.failed()) return Unread(path, failure);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ArcEntry& e = entries[i];
    ExtractedMember m;
    std::string dir = dirs[i];
    for (char& c : dir) c = c == '\\' ? '/' : c;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    m.name = dir + e.storedName;
    m.path = dos::ConfinedPath(m.name);
    m.size = e.originalSize;
    m.stamp = e.dosDateTime;
    m.method = ArcMethodName(e.method);
    m.decodable = IsDecodedArcMethod(e.method);
    auto decode = [&](const ByteSink& piece, ExtractFailure* failure) {
      auto arc = [&](ByteSource& packed, std::string* why) {
        return DecodeArcStream(packed, e.packedSize, e.method, e.originalSize, e.crc16, piece, why);
      };
      return DecodeRange(bytes, path, e.dataOffset, e.packedSize, arc, Fault::kData, m.name, failure);
    };
    if (!Hand(sink, m, decode, failure)) return false;
  }
  return true;
}

// Read from the local headers when the central directory is not where the end record says.
// ZIP is read whole: our writers do not write it, so no read-back holds it.
bool ExtractZip(const std::string& path, MemberSink* sink, ExtractFailure* failure) {
  std::string bytes, error;
  std::vector<ZipEntry> entries;
  if (!ReadWholeFile(path, &bytes, &error)) return Fail(failure, Fault::kUnread, "", error);
  if (!ReadZipEntries(bytes, &entries, &error)) return Fail(failure, Fault::kArchive, "", error);
  for (const ZipEntry& e : entries) {
    ExtractedMember m;
    m.name = e.member.name;
    m.path = dos::ConfinedPath(ZipHostName(e));
    m.isDirectory = e.member.isDirectory;
    m.size = e.originalSize;
    m.stamp = e.member.dosDateTime;
    m.attributes = e.member.attributes;
    m.method = ZipMethodName(e.method);
    m.encrypted = IsEncrypted(e);
    m.decodable = !m.encrypted && (e.method == kZipStored || e.method == kZipDeflated || (e.method >= 2 && e.method <= 5));
    auto decode = [&](const ByteSink& piece, ExtractFailure* failure) {
      std::string data, why;
      if (!ReadZipMember(bytes, e, &data, &why)) return Fail(failure, Fault::kArchive, "", why);
      piece(reinterpret_cast<const uint8_t*>(data.data()), data.size());
      return true;
    };
    if (!Hand(sink, m, decode, failure)) return false;
  }
  return true;
}

bool ExtractSqz(const std::string& path, MemberSink* sink, ExtractFailure* failure) {
  FileBytes bytes;
  std::string error;
  std::vector<SqzEntry> entries;
  if (!OpenArchive(path, &bytes, failure)) return false;
  if (!ParseSqzArchive(bytes, &entries, &error)) return Fail(failure, Fault::kArchive, "", error);
  if (bytes.failed()) return Unread(path, failure);
  for (const SqzEntry& e : entries) {
    ExtractedMember m;
    m.name = e.member.name;
    m.path = dos::ConfinedPath(e.member.name);
    m.isDirectory = e.member.isDirectory;
    m.size = e.originalSize;
    m.stamp = e.member.dosDateTime;
    m.attributes = e.member.attributes;
    m.method = "method " + std::to_string(e.method);
    m.decodable = e.method <= kSqzLastPacked;
    auto decode = [&](const ByteSink& piece, ExtractFailure* failure) {
      auto sqz = [&](ByteSource& packed, std::string* why) { return ReadSqzMember(packed, e, piece, why); };
      return DecodeRange(bytes, path, e.dataOffset, e.compressedSize, sqz, Fault::kArchive, "", failure);
    };
    if (!Hand(sink, m, decode, failure)) return false;
  }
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
// (no decoder for ARJ, no writer for ZIP and ARJ: the program's real archivers do those).
struct FormatRow {
  ArchiveFormat format;
  bool (*list)(const std::string& bytes, Members* out, ReadAround* around, std::string* error);
  int (*volume)(const std::string& bytes);  // none: never a volume of a set
  bool (*extract)(const std::string& path, MemberSink* sink, ExtractFailure* failure);
  bool (*write)(const std::string& path, const Written& members, const std::string& note, std::string* error);
};

constexpr FormatRow kFormats[] = {
    {ArchiveFormat::kZip, ListZip, ZipVolume, ExtractZip, nullptr},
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

time_t HostTimeOf(const ExtractedMember& member) {
  return member.unixStamp ? static_cast<time_t>(member.stamp) : HostTimeFromDos(member.stamp);
}

std::string FailureText(const ExtractFailure& failure) {
  return failure.member.empty() ? failure.reason : failure.member + ": " + failure.reason;
}

bool ExtractMembers(ArchiveFormat format, const std::string& path, MemberSink* sink, ExtractFailure* failure) {
  std::string error;
  const FormatRow* row = RowOf(format, &error);
  if (row && !row->extract) error = std::string("no decoder of our own for kind ") + static_cast<char>(format);
  if (!row || !row->extract) return Fail(failure, Fault::kArchive, "", error);
  return row->extract(path, sink, failure);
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
