// The walk over the current directory: counting, admission, identification and the
// hand-over of each archive to its unpack driver and the scan-and-repack step.
#pragma once
#include <string>

#include "platform/dos/dos_find.h"

namespace morvel {

// The files a walk of the current directory meets.
int FilesToWalk();
void CountFiles();
// The archive in hand, admitted and with its new name free: unpacked, scanned and
// repacked; in a dry run only said. `place`: its place in the walk, where an archive
// unpacked ahead is found (none is for one named on the command line).
void ConvertInHand(size_t place);
// NewNameFree refused the archive in hand: a volume of a set, an earlier conversion, a file
// in the way, or an archive of its own name that cannot be read whole; its record says which.
void KeptForItsNewName();
// The last line of a dry run: what a run would have made in all.
void SayDryRunEnd();
void WalkDirectory();
// Sets TreatAllowed for the entry in hand; may turn its name to upper case.
void AdmitFile(dos::DirEntry& entry);
// The part rule of the skip patterns, for a name part or an extension.
bool PartsMatch(const std::string& patternPart, const std::string& filePart);
// The kind of a file of the walk by its own bytes, in the walk's order of tests.
char IdentifyForWalk(const std::string& name, int32_t size);
// The same, the LZH method level given back in `lzhMethod` instead of S.LzhMethod.
char KindOf(const std::string& name, int32_t size, int16_t* lzhMethod);

}  // namespace morvel
