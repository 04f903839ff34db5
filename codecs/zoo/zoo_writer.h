// Writes zoo 2.1 archives: type-2 directory entries in a linked chain, files
// packed with method 2 (the -lh5- bit stream, ended by a zero-length block) or
// stored (method 0) when packing would not shrink them, CRC-16 of each file and
// each directory entry, DOS date and time, the directory of each file in its
// entry, and an optional archive comment.
#pragma once
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

// Writes members, in the given order, to archivePath (replacing it); file
// contents come from each member's hostPath. comment (empty: none) becomes the
// archive comment, stored as given.
//
// Zoo has no directory entries: a directory member is kept only as the path
// of the files inside it (its own date and attributes are lost), and a
// directory member with no file member beneath it fails the write, since the
// archive could not hold it.
//
// The archive appears under archivePath only when complete; on failure nothing
// is left there (an earlier file of that name stays) and *error says why.
bool WriteZooArchive(const std::string& archivePath, const std::vector<Member>& members,
                     const std::string& comment, std::string* error);

}  // namespace codecs
