// The walk over the current directory: counting, admission, identification and the
// hand-over of each archive to its unpack driver and the scan-and-repack step.
#pragma once
#include <string>

#include "platform/dos_find.h"

namespace morvel {

// The files a walk of the current directory meets.
int FilesToWalk();
void CountFiles();
void WalkDirectory();
// Sets TreatAllowed for the entry in hand; may turn its name to upper case.
void AdmitFile(dos::DirEntry& entry);
// The part rule of the skip patterns, for a name part or an extension.
bool PartsMatch(const std::string& patternPart, const std::string& filePart);
// The kind of a file of the walk by its own bytes, in the walk's order of tests.
char IdentifyForWalk(const std::string& name, int32_t size);

}  // namespace morvel
