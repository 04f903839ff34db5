// Writes Squeeze It (SQZ 1.08) archives with stored members; see FORMAT.md.
#pragma once
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

// Members in subdirectories carry their path in the name ('\' between parts, as DOS
// writes it); a directory member needs no record when files lie below it. Fails, naming
// the member, for an empty directory (SQZ has no directory record), a name that leaves
// the archive's tree or is longer than 237 bytes, two members with one name (letter case
// aside), a member over 4 GiB, or a host file that cannot be read. Writes to a temporary
// file beside path and renames it into place when complete.
bool WriteSqzArchive(const std::string& path, const std::vector<Member>& members, std::string* error);

// The archive's bytes, as WriteSqzArchive would write them.
bool BuildSqzArchive(const std::vector<Member>& members, std::string* archive, std::string* error);

}  // namespace codecs
