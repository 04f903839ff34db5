// Writes LZH archives as LHA 2.x for MS-DOS does: level-1 headers with OS id
// 'M', the directory of a member in a path extended header, directories as
// -lhd- members, files as -lh5- or, when that would not shrink them, -lh0-.
#pragma once
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

// Writes members, in the given order, to archivePath (replacing it). File
// contents are read from each member's hostPath. The archive appears under
// archivePath only when complete; on failure nothing is left there (an
// earlier file of that name stays as it was) and *error says why.
bool WriteLzhArchive(const std::string& archivePath, const std::vector<Member>& members, std::string* error);

}  // namespace codecs
