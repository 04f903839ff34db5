// Writes ARC archives: every member an 8.3 name in a flat list, each in the method that
// makes it smallest among those every ARC reader knows (stored, packed, crunched, squashed).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/member.h"

namespace dos {
class PendingHostFile;
}

namespace codecs {

struct ArcWriteOptions {
  uint8_t onlyMethod = 0;  // 0: the smallest per member; else one of ArcMethod for all
};

// The archive's bytes: the member records and the end marker 1A 00. Fails, naming the
// member, for a directory, a name with a directory part or not 8.3, two members with one
// stored name, a member over 4 GiB, or a member whose host file cannot be read.
bool BuildArcArchive(const std::vector<Member>& members, const ArcWriteOptions& options,
                     std::string* archive, std::string* error);

// The same records and end marker into an output file the caller opened and commits (a
// PAK archive puts its own records after them).
bool WriteArcMembers(dos::PendingHostFile& out, const std::vector<Member>& members,
                     const ArcWriteOptions& options, std::string* error);

// Writes the archive to a temporary file beside path and renames it into place when done.
// Each member's file is read in pieces, once, or twice when a method other than squashing
// turns out smallest: the writer holds its tables, not the member.
bool WriteArcArchive(const std::string& path, const std::vector<Member>& members,
                     std::string* error);
bool WriteArcArchive(const std::string& path, const std::vector<Member>& members,
                     const ArcWriteOptions& options, std::string* error);

}  // namespace codecs
