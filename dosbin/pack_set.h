// The members a packer takes from the host, and removing them after a move.
#pragma once
#include <string>
#include <vector>

#include "codecs/member.h"

namespace dosbin {

// The members a packer takes: for a file pattern such as DIR\*.*, everything below DIR,
// subdirectories included, stored relative to DIR; for DIR\*.TXT the matching files of
// DIR; for a single file that file. `exclude` holds host paths never taken (the archive
// itself and its temporary). Fails on a link or a device below the directory.
struct PackSet {
  std::string base;                    // host directory the names are relative to
  std::vector<codecs::Member> members; // directories before what they hold
};
bool CollectMembers(const std::string& fileSpec, const std::vector<std::string>& exclude,
                    PackSet* set, std::string* error);
// Every file pattern of the command, one set per pattern; fails when two members share a name.
bool CollectAll(const std::vector<std::string>& fileSpecs, const std::vector<std::string>& exclude,
                std::vector<PackSet>* sets, std::string* error);
std::vector<codecs::Member> Flatten(const std::vector<PackSet>& sets);

// Whether the host file is one of the members (the same file, not only the same name):
// an archive under the packed archive's own name inside what is packed.
bool IsMember(const std::vector<PackSet>& sets, const std::string& hostPath);
// The sets of `specs`, leaving out the archive's temporary file `temp` and the archive
// itself, unless the archive is a member that a move packs (*inner): then it is packed
// like any other, and the new archive takes the name only once the members are removed.
bool CollectForArchive(const std::vector<std::string>& specs, const std::string& archive, const std::string& temp,
                       bool move, std::vector<PackSet>* sets, bool* inner, std::string* error);

// Removes what was packed: the files, then the directories left empty, deepest first.
void RemovePacked(const std::vector<PackSet>& sets);
// For an archive that is one of the members a move packs: removes what was packed, then
// gives `made` the archive's name. When that name is taken meanwhile, `made` stays, since
// it alone holds the members now, and *error says where it lies.
bool PlaceOverMember(const std::vector<PackSet>& sets, const std::string& made, const std::string& archive,
                     std::string* error);

}  // namespace dosbin
