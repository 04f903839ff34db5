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

// Removes what was packed: the files, then the directories left empty, deepest first.
void RemovePacked(const std::vector<PackSet>& sets);

}  // namespace dosbin
