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
void SetTargetExtension(char kind);

void PackArc();
void PackArj();
void PackPak();
void PackLzh();
void PackZoo();
void PackSqz();
void PackZip();
// The driver of a kind letter; any other letter runs none.
void PackArchive(char kind);

}  // namespace morvel
