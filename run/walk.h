// The walk over the current directory: counting, admission, identification and the
// hand-over of each archive to its unpack driver and the scan-and-repack step.
#pragma once
#include <string>

#include "platform/dos_find.h"

namespace morvel {

// The files a walk of the current directory meets.
int FilesToWalk();
void CountFiles();
// The archive in hand, admitted and with its new name free: unpacked, scanned and
// repacked; in a dry run only said.
void ConvertInHand();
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

}  // namespace morvel
