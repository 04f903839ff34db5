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

// The member files of `bytes`, an archive of `format`, in archive order; false, with
// *error telling why, for a damaged or cut short archive or a letter of no format. An LZH
// archive with anything but its end mark after the last member is refused.
bool ListMembers(ArchiveFormat format, const std::string& bytes, std::vector<ArchiveMember>* members,
                 std::string* error);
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
