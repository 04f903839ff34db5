#include "codecs/zoo/zoo_writer.h"

#include <cstdint>

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/lzh/lh5_member.h"
#include "codecs/lzh/stored_name.h"
#include "codecs/zoo/zoo_format.h"
#include "platform/host/host_file.h"

namespace codecs {

namespace {

constexpr char kHeaderText[] = "ZOO 2.10 Archive.\x1a";
constexpr size_t kHeaderTextSize = 20;
constexpr size_t kArchiveHeaderSize = 42;
constexpr size_t kDirCrcOffset = 54;
constexpr uint8_t kNoTimeZone = 127;
constexpr uint16_t kSystemMsDos = 1;
constexpr uint8_t kDefaultGenerations = 3;  // the archive's version data, as zoo 2.1 sets it
constexpr char kFileLeader[] = "@)#(";       // written before each file's data, with its NUL
constexpr size_t kFileLeaderSize = 5;
constexpr uint64_t kMaxOffset = 0x7FFFFFFF;  // offsets and sizes are signed 32-bit fields

// True when name is already a DOS 8.3 name: at most 8 characters, then
// optionally a dot and at most 3 more, no second dot.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  if (name.find('.', dot + 1) != std::string::npos) return false;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3;
}

// The 8.3 form zoo keeps beside a longer name: the first eight characters of
// the part before the last dot and the first three after it.
std::string ShortForm(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string base = name.substr(0, dot == std::string::npos ? name.size() : dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (std::string* part : {&base, &ext}) {
    std::string clean;
    for (char c : *part) {
      if (c != '.' && c != ' ') clean += c;
    }
    *part = clean;
  }
  if (base.empty()) base = "_";
  std::string result = base.substr(0, 8);
  if (!ext.empty()) result += "." + ext.substr(0, 3);
  return result;
}

std::string JoinDirectories(const std::vector<std::string>& dirs) {
  std::string path;
  for (const std::string& d : dirs) {
    if (!path.empty()) path += '/';
    path += d;
  }
  return path;
}

struct EntryFields {
  uint8_t method = 0;
  uint32_t next = 0;
  uint32_t offset = 0;
  uint32_t dosDateTime = 0;
  uint16_t crc = 0;
  uint32_t originalSize = 0;
  uint32_t storedSize = 0;
  std::string shortName;  // "" for the end of the chain
  std::string longName;   // "" when the short name is the name
  std::string directory;  // "" for none
  bool endOfChain = false;
};

// One type-2 directory entry, its CRC included.
std::string BuildEntry(const EntryFields& f) {
  std::string e;
  PutLe32(e, kZooTag);
  e += '\x02';
  e += static_cast<char>(f.method);
  PutLe32(e, f.next);
  PutLe32(e, f.offset);
  PutLe16(e, f.dosDateTime >> 16);
  PutLe16(e, f.dosDateTime & 0xFFFF);
  PutLe16(e, f.crc);
  PutLe32(e, f.originalSize);
  PutLe32(e, f.storedSize);
  const bool packed = f.method == 2;
  e += static_cast<char>(packed ? 2 : 1);  // version needed to extract
  e += static_cast<char>(packed ? 1 : 0);
  e += '\0';          // not deleted
  e += '\0';          // file structure
  PutLe32(e, 0);      // no comment
  PutLe16(e, 0);
  std::string shortName = f.shortName;
  shortName.resize(kZooShortNameSize, '\0');
  e += shortName;

  std::string variable;
  if (!f.endOfChain) {
    // Zoo counts the terminating NUL of both names.
    const std::string longName = f.longName.empty() ? "" : f.longName + '\0';
    const std::string directory = f.directory.empty() ? "" : f.directory + '\0';
    variable += static_cast<char>(longName.size());
    variable += static_cast<char>(directory.size());
    variable += longName;
    variable += directory;
    PutLe16(variable, kSystemMsDos);
    variable.append(3, '\0');  // no file attributes
    variable += '\0';          // no version flags
    PutLe16(variable, 0);      // no version number
  }
  PutLe16(e, static_cast<uint32_t>(variable.size()));
  e += static_cast<char>(kNoTimeZone);
  PutLe16(e, 0);  // entry CRC, below
  e += variable;
  const uint16_t crc = Crc16(reinterpret_cast<const uint8_t*>(e.data()), e.size());
  e[kDirCrcOffset] = static_cast<char>(crc & 0xFF);
  e[kDirCrcOffset + 1] = static_cast<char>(crc >> 8);
  return e;
}

// Directory members must each lie above some file member.
bool CheckDirectories(const std::vector<Member>& members, std::string* error) {
  std::vector<std::string> fileDirs;
  for (const Member& m : members) {
    if (m.isDirectory) continue;
    StoredName name;
    if (!SplitStoredName(m.name, &name, error)) return false;
    fileDirs.push_back(JoinDirectories(name.directories) + "/");
  }
  for (const Member& m : members) {
    if (!m.isDirectory) continue;
    StoredName name;
    if (!SplitStoredName(m.name, &name, error)) return false;
    std::vector<std::string> parts = name.directories;
    parts.push_back(name.last);
    const std::string prefix = JoinDirectories(parts) + "/";
    bool holdsFile = false;
    for (const std::string& d : fileDirs) {
      if (d.compare(0, prefix.size(), prefix) == 0) {
        holdsFile = true;
        break;
      }
    }
    if (!holdsFile) {
      *error = "a zoo archive cannot hold the empty directory \"" + m.name + "\"";
      return false;
    }
  }
  return true;
}

bool WriteFileMember(dos::PendingHostFile& out, Lh5Encoder& encoder, const Member& member, std::string* error) {
  StoredName name;
  if (!SplitStoredName(member.name, &name, error)) return false;
  EntryFields f;
  f.directory = JoinDirectories(name.directories);
  if (IsShortName(name.last)) {
    f.shortName = name.last;
  } else {
    f.shortName = ShortForm(name.last);
    f.longName = name.last;
  }
  if (f.longName.size() + 1 > 255 || f.directory.size() + 1 > 255) {
    *error = "name of member \"" + member.name + "\" is too long for a zoo entry";
    return false;
  }

  // The entry goes first with its sizes, CRC and links left open, then the data as it is
  // packed; the entry is written again once they are known (its size does not change).
  f.dosDateTime = member.dosDateTime;
  const uint64_t entryStart = out.Size();
  std::string entry = BuildEntry(f);
  if (!out.Write(entry.data(), entry.size(), error) || !out.Write(kFileLeader, kFileLeaderSize, error)) return false;
  const uint64_t dataStart = out.Size();
  Lh5Data data;
  if (!WriteLh5Data(out, encoder, member.hostPath, Lh5Ending::kZeroBlock, true, &data, error)) return false;
  const uint64_t next = dataStart + data.packedSize;
  if (data.originalSize > kMaxOffset || next > kMaxOffset) {
    *error = "member \"" + member.name + "\" does not fit in a zoo archive (2 GiB limit)";
    return false;
  }
  f.method = data.stored ? 0 : 2;
  f.crc = data.crc;
  f.originalSize = static_cast<uint32_t>(data.originalSize);
  f.storedSize = static_cast<uint32_t>(data.packedSize);
  f.offset = static_cast<uint32_t>(dataStart);
  f.next = static_cast<uint32_t>(next);
  entry = BuildEntry(f);
  return out.Patch(entryStart, entry.data(), entry.size(), error);
}

std::string BuildArchiveHeader(uint32_t firstEntry, uint32_t commentSize) {
  std::string h(kHeaderText, sizeof kHeaderText - 1);
  h.resize(kHeaderTextSize, '\0');
  PutLe32(h, kZooTag);
  PutLe32(h, firstEntry);
  PutLe32(h, static_cast<uint32_t>(-static_cast<int64_t>(firstEntry)));
  h += '\x02';  // version 2.0 manipulates the archive; entries name what extracts them
  h += '\x00';
  h += '\x01';  // archive header type
  PutLe32(h, commentSize ? kArchiveHeaderSize : 0);  // the comment follows the header
  PutLe16(h, commentSize);
  h += static_cast<char>(kDefaultGenerations);
  return h;
}

}  // namespace

bool WriteZooArchive(const std::string& archivePath, const std::vector<Member>& members,
                     const std::string& comment, std::string* error) {
  if (comment.size() > 0xFFFF) {
    *error = "archive comment is longer than a zoo archive can hold (65535 bytes)";
    return false;
  }
  if (!CheckDirectories(members, error)) return false;

  dos::PendingHostFile out;
  if (!out.Open(archivePath, error)) return false;
  const uint32_t firstEntry = static_cast<uint32_t>(kArchiveHeaderSize + comment.size());
  const std::string header = BuildArchiveHeader(firstEntry, static_cast<uint32_t>(comment.size()));
  if (!out.Write(header.data(), header.size(), error) || !out.Write(comment.data(), comment.size(), error)) {
    return false;
  }
  Lh5Encoder encoder;
  for (const Member& member : members) {
    if (member.isDirectory) continue;
    if (!WriteFileMember(out, encoder, member, error)) return false;
  }
  EntryFields end;
  end.endOfChain = true;
  const std::string last = BuildEntry(end);
  if (!out.Write(last.data(), last.size(), error)) return false;
  return out.Commit(error);
}

}  // namespace codecs
