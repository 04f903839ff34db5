// One pack driver per target kind: what is left in the work directory is packed into
// TempDir\CurrentArchive, the name given the target's extension, with the header file
// as comment or banner where the format takes one.
#pragma once
#include <string>

namespace morvel {

// The name a packer gives the archive it makes: the last three characters replaced by
// the target's extension. A name shorter than three characters gets a dot and the
// extension instead, since there are no three characters to replace.
std::string PackerName(const std::string& name, char kind);
// Runs the driver of a kind letter on the archive in hand, which gets the name the packer
// gives it (PackerName, also in S.CurrentArchive from then on), and answers that name;
// any other letter runs none and answers "".
std::string PackArchive(char kind);

}  // namespace morvel
