// The one door to our archive readers, whatever the format: what an archive holds from its
// headers (ListMembers), every file member decoded with its stored check verified
// (ExtractMembers), and the writer of our own (WriterFor). Each format is one row of the
// table in archive.cc.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

// The formats, named by the letters the program gives the archive kinds. PAK is ARC's
// format with more methods; both are read by the ARC reader.
enum class ArchiveFormat : char {
  kZip = 'Z', kArj = 'J', kLzh = 'L', kArc = 'A', kPak = 'K', kZoo = 'O', kSqz = 'Q',
};

// One file member of an archive (directories are left out).
struct ArchiveMember {
  std::string name;    // the stored path, '/' between directories
  uint32_t size = 0;   // its original size
  uint32_t crc = 0;    // ListMembers: the check the format's headers keep (CRC-32 for ZIP,
                       // ARJ and SQZ, CRC-16 for the others); ExtractMembers: the CRC-32 of
                       // the bytes decoded
};

// How ListMembers found the members when not where the headers say: a ZIP whose central
// directory is not where its end record says, read from its local headers instead
// (codecs/zip/zip_directory.h), and how far the directory lies after where the end record
// says (negative: before).
struct ReadAround {
  bool fromLocalHeaders = false;
  int64_t directoryShift = 0;
};

// The member files of `bytes`, an archive of `format`, in archive order; false, with
// *error telling why, for a damaged or cut short archive or a letter of no format. An LZH
// archive with anything but its end mark after the last member is refused.
bool ListMembers(ArchiveFormat format, const std::string& bytes, std::vector<ArchiveMember>* members,
                 std::string* error, ReadAround* around = nullptr);

// The two checks the formats keep of a member's bytes.
uint32_t Crc32Of(const std::string& data);
uint32_t Crc16Of(const std::string& data);

// When `bytes` is one volume of a multi-volume set (a part of a split ZIP, an ARJ volume):
// its number in the set from 1 where its headers tell it (ZIP), -1 where they do not
// (ARJ's volumes are numbered by their names); 0 for a whole archive, whatever its format.
int VolumeInASet(ArchiveFormat format, const std::string& bytes);
// Every file member of the archive at `path` (its bytes in `bytes`) decoded and checked
// against its stored CRC; false, with the member and the reason, at the first that fails.
bool ExtractMembers(ArchiveFormat format, const std::string& path, const std::string& bytes,
                    std::vector<ArchiveMember>* members, std::string* error);

// Writes `members` into a new archive at a path, which appears only when complete.
using ArchiveWriter =
    std::function<bool(const std::string& path, const std::vector<Member>& members, std::string* error)>;
// Our writer of `format`, `note` the ZOO archive's comment or the PAK archive's banner (""
// for none; the other formats keep none); an empty function for ZIP and ARJ, which the
// real archivers write.
ArchiveWriter WriterFor(ArchiveFormat format, const std::string& note = "");

}  // namespace codecs
