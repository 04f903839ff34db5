// What an archive holds, from its own headers as our readers read them, for every kind
// letter: each member file's name, size and CRC. Directories are left out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/archive.h"

namespace morvel {

// A member file as the codecs' readers list it: its stored path, size and the CRC the
// kind's headers keep (CRC-32 for Z, J, Q, CRC-16 for L, A, K, O).
using ListedMember = codecs::ArchiveMember;

// The member files of `archive` (its bytes) of kind `kind`, in archive order; false, with
// *error telling why, for a damaged or cut short archive, or an unknown kind. LZH members
// are listed under the names their unpack gives them (codecs/lzh/lzh_header.h); an LZH
// archive may end right after its last member, without the end mark (the unpack must then
// give every member whole), but not with anything else.
bool ListArchive(char kind, const std::string& archive, std::vector<ListedMember>* members,
                 std::string* error);
// The same for the archive at a DOS path.
bool ListArchiveFile(char kind, const std::string& dosPath, std::vector<ListedMember>* members,
                     std::string* error);

// The files below a DOS directory (every regular file, as the packers take them) as an
// archive of kind `kind` would list them: relative paths with '/', sizes, the kind's CRCs.
bool ListDirectoryFiles(char kind, const std::string& dosDir, std::vector<ListedMember>* members,
                        std::string* error);

// When the archive at a DOS path of kind `kind` is one volume of a multi-volume set (an
// ARJ volume, a part of a split ZIP): its number in the set from 1 (ARJ: from its
// extension, .ARJ 1, .A01 2, ...), or -1 when it cannot be told; 0 for a whole archive.
int VolumeOfASet(char kind, const std::string& dosPath);

// For a ZIP whose central directory is not where its end record says, but whose local
// headers give every member (codecs/zip/zip_directory.h): how it was read, "central
// directory 12 bytes from where it says: read from the local headers". "" for any other.
std::string ZipReadAround(const std::string& dosPath);

// The CRC that the headers of kind `kind` keep for a member of these bytes.
uint32_t MemberCrc(char kind, const std::string& data);

// Whether archives of kinds a and b keep the same CRC of a member (both CRC-32 or both CRC-16).
bool CrcsComparable(char a, char b);

// Whether both hold the same member files: names (without regard to case or to '/'
// against '\'), sizes and, when `withCrc`, CRCs, whatever the order.
bool SameMembers(const std::vector<ListedMember>& a, const std::vector<ListedMember>& b, bool withCrc);
// The name of the first of `wanted` that `present` does not hold with the same size and
// CRC, compared as SameMembers does; "" when it holds every one.
std::string FirstMissing(const std::vector<ListedMember>& wanted, const std::vector<ListedMember>& present);

}  // namespace morvel
