// One unpack driver per archive kind: the archive in hand, ArchiveDir + CurrentArchive,
// is extracted into the work directory by its archiver.
#pragma once
#include <cstdint>

namespace morvel {

// The driver of a kind letter; any other letter runs none.
void UnpackArchive(char kind);
// The exit code of the last unpack run (0 when none ran).
uint16_t UnpackExitCode();

}  // namespace morvel
