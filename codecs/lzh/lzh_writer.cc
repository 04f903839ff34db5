#include "codecs/lzh/lzh_writer.h"

#include <cstdint>
#include <limits>

#include "codecs/little_endian.h"
#include "codecs/lzh/lh5_member.h"
#include "codecs/lzh/stored_name.h"
#include "platform/host/host_file.h"

namespace codecs {

namespace {

constexpr uint8_t kMsDosOsId = 'M';
constexpr uint8_t kPathExtension = 0x02;
constexpr uint8_t kPathSeparator = 0xFF;
constexpr uint8_t kDirectoryAttribute = 0x10;
constexpr size_t kMaxHeaderSize = 255;  // the header size is one byte

// The level-1 header of one member, extended headers included.
bool BuildHeader(const Member& member, const StoredName& name, const char* method, uint64_t packedSize,
                 uint64_t originalSize, uint16_t crc, std::string* header, std::string* error) {
  const std::string& fileName = member.isDirectory ? std::string() : name.last;
  std::vector<std::string> dirs = name.directories;
  if (member.isDirectory) dirs.push_back(name.last);

  std::string extensions;
  if (!dirs.empty()) {
    std::string path;
    for (const std::string& d : dirs) {
      path += d;
      path += static_cast<char>(kPathSeparator);
    }
    const size_t extSize = 1 + path.size() + 2;
    if (extSize > std::numeric_limits<uint16_t>::max()) {
      *error = "directory of member \"" + member.name + "\" is too long for an LZH header";
      return false;
    }
    extensions += static_cast<char>(kPathExtension);
    extensions += path;
    PutLe16(extensions, 0);  // no further extended header
  }

  const uint64_t skip = packedSize + extensions.size();
  if (skip > std::numeric_limits<uint32_t>::max() || originalSize > std::numeric_limits<uint32_t>::max()) {
    *error = "member \"" + member.name + "\" is too large for an LZH archive (4 GiB limit)";
    return false;
  }
  const size_t headerSize = 25 + fileName.size();
  if (headerSize > kMaxHeaderSize) {
    *error = "file name of member \"" + member.name + "\" is too long for an LZH header";
    return false;
  }

  std::string h;
  h += static_cast<char>(headerSize);
  h += '\0';  // checksum, below
  h.append(method, 5);
  PutLe32(h, static_cast<uint32_t>(skip));
  PutLe32(h, static_cast<uint32_t>(originalSize));
  PutLe32(h, member.dosDateTime);  // time in the low word, date in the high word
  h += static_cast<char>(member.isDirectory ? (member.attributes | kDirectoryAttribute) : member.attributes);
  h += '\x01';  // header level
  h += static_cast<char>(fileName.size());
  h += fileName;
  PutLe16(h, crc);
  h += static_cast<char>(kMsDosOsId);
  PutLe16(h, extensions.empty() ? 0 : static_cast<uint32_t>(extensions.size()));
  uint8_t sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(h[i]));
  h[1] = static_cast<char>(sum);
  *header = h + extensions;
  return true;
}

// The header goes first with its sizes and CRC left open, then the data as it is
// packed; the header is written again once they are known (its size does not change).
bool WriteMember(dos::PendingHostFile& out, Lh5Encoder& encoder, const Member& member, bool packAlways,
                 std::string* error) {
  StoredName name;
  if (!SplitStoredName(member.name, &name, error)) return false;
  std::string header;
  if (member.isDirectory) {
    if (!BuildHeader(member, name, "-lhd-", 0, 0, 0, &header, error)) return false;
    return out.Write(header.data(), header.size(), error);
  }
  if (!BuildHeader(member, name, "-lh5-", 0, 0, 0, &header, error)) return false;
  const uint64_t headerAt = out.Size();
  if (!out.Write(header.data(), header.size(), error)) return false;
  Lh5Data data;
  if (!WriteLh5Data(out, encoder, member.hostPath, Lh5Ending::kNone, !packAlways, &data, error)) return false;
  return BuildHeader(member, name, data.stored ? "-lh0-" : "-lh5-", data.packedSize, data.originalSize, data.crc,
                     &header, error) &&
         out.Patch(headerAt, header.data(), header.size(), error);
}

size_t FirstMember(const std::vector<Member>& members) {
  size_t anyFile = members.size();
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].isDirectory) continue;
    if (members[i].name.find('/') == std::string::npos) return i;
    if (anyFile == members.size()) anyFile = i;
  }
  return anyFile;
}

}  // namespace

bool WriteLzhArchive(const std::string& archivePath, const std::vector<Member>& members, std::string* error) {
  // The method of the first member tells an archive that was packed with -lh5- from an
  // old one: a file goes first and is packed whatever it gains, so that a walk over the
  // area later takes the archive as converted and leaves it alone. A file outside every
  // directory is taken when there is one, so no directory is met after what it holds.
  const size_t first = FirstMember(members);
  dos::PendingHostFile out;
  if (!out.Open(archivePath, error)) return false;
  Lh5Encoder encoder;
  if (first < members.size() && !WriteMember(out, encoder, members[first], true, error)) return false;
  for (size_t i = 0; i < members.size(); ++i) {
    if (i != first && !WriteMember(out, encoder, members[i], false, error)) return false;
  }
  const char end = 0;  // a zero header size ends the archive
  return out.Write(&end, 1, error) && out.Commit(error);
}

}  // namespace codecs
