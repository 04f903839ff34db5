#include "identify/archive_listing.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "ground/kinds.h"
#include "platform/console/cp437.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/host/host_tree.h"
#include "platform/host/letters.h"

namespace morvel {

namespace {

using Members = std::vector<ListedMember>;

// Names as one spelling: case and separators aside, a host name in UTF-8 counts as its
// code-page-437 bytes (the ZIP stand-in gives a DOS archive's names their meaning on the
// host; the headers keep the bytes).
std::string Folded(const std::string& name) {
  std::string s;
  if (!cp437::FromUtf8(name, &s)) s = name;
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';
  }
  return s;
}

std::vector<std::tuple<std::string, uint32_t, uint32_t>> Sorted(const Members& m, bool withCrc) {
  std::vector<std::tuple<std::string, uint32_t, uint32_t>> rows;
  for (const auto& x : m) rows.emplace_back(Folded(x.name), x.size, withCrc ? x.crc : 0);
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool ReadDosFile(const std::string& dosPath, std::string* data, std::string* error) {
  dos::DosFile file;
  int64_t size = 0;
  size_t got = 0;
  int rc = dos::OpenRead(file, dosPath);
  if (rc == 0) rc = dos::Size(file, &size);
  if (rc == 0) {
    data->assign(static_cast<size_t>(size), '\0');
    rc = dos::Read(file, data->data(), data->size(), &got);
  }
  dos::CloseUnwritten(file);
  if (rc == 0 && got == data->size()) return true;
  *error = dosPath + " cannot be read (DOS error " + std::to_string(rc) + ")";
  return false;
}

}  // namespace

bool ListArchive(char kind, const std::string& archive, Members* members, std::string* error) {
  return codecs::ListMembers(static_cast<codecs::ArchiveFormat>(kind), archive, members, error);
}

bool ListArchiveFile(char kind, const std::string& dosPath, Members* members, std::string* error) {
  std::string data;
  members->clear();
  return ReadDosFile(dosPath, &data, error) && ListArchive(kind, data, members, error);
}

uint32_t MemberCrc(char kind, const std::string& data) {
  const ArchiveKind* row = FindKind(kind);
  bool crc32 = row && row->check == MemberCheck::kCrc32;
  return crc32 ? codecs::Crc32Of(data) : codecs::Crc16Of(data);
}

bool ListDirectoryFiles(char kind, const std::string& dosDir, Members* members, std::string* error) {
  members->clear();
  std::vector<dos::HostTreeFile> files;
  if (!dos::ListHostFiles(dos::ResolveHost(dosDir), &files, error)) return false;
  for (const auto& file : files) {
    std::string data;
    if (!dos::ReadHostFile(file.hostPath, &data, error)) return false;
    members->push_back({file.relative, static_cast<uint32_t>(data.size()), MemberCrc(kind, data)});
  }
  return true;
}

int VolumeOfASet(char kind, const std::string& dosPath) {
  std::string data, error;
  if ((kind != 'J' && kind != 'Z') || !ReadDosFile(dosPath, &data, &error)) return 0;
  int volume = codecs::VolumeInASet(static_cast<codecs::ArchiveFormat>(kind), data);
  if (volume != -1) return volume;
  std::string ext = dos::UpperCase(dosPath.size() > 4 ? dosPath.substr(dosPath.size() - 4) : "");
  if (ext == ".ARJ") return 1;
  bool digits = ext.size() == 4 && ext[0] == '.' && ext[1] == 'A' && std::isdigit(static_cast<unsigned char>(ext[2])) &&
                std::isdigit(static_cast<unsigned char>(ext[3]));
  return digits ? (ext[2] - '0') * 10 + (ext[3] - '0') + 1 : -1;
}

std::string ZipReadAround(const std::string& dosPath) {
  std::string data, error;
  Members members;
  codecs::ReadAround around;
  if (!ReadDosFile(dosPath, &data, &error) ||
      !codecs::ListMembers(codecs::ArchiveFormat::kZip, data, &members, &error, &around) || !around.fromLocalHeaders)
    return "";
  int64_t shift = around.directoryShift;
  return "central directory " + std::to_string(shift < 0 ? -shift : shift) +
         " bytes from where it says: read from the local headers";
}

bool CrcsComparable(char a, char b) {
  const ArchiveKind *x = FindKind(a), *y = FindKind(b);
  return (x ? x->check : MemberCheck::kCrc16) == (y ? y->check : MemberCheck::kCrc16);
}

bool SameMembers(const Members& a, const Members& b, bool withCrc) {
  return Sorted(a, withCrc) == Sorted(b, withCrc);
}

std::string FirstMissing(const Members& wanted, const Members& present) {
  auto rows = Sorted(present, true);
  for (const auto& w : wanted)
    if (!std::binary_search(rows.begin(), rows.end(), std::make_tuple(Folded(w.name), w.size, w.crc)))
      return w.name;
  return "";
}

}  // namespace morvel
