// The name an archive is converted into, and what is there under it already. An archive
// is never converted over another file; one repacked under its own name replaces the
// archive as found only when nothing of it is lost on the way.
#pragma once
#include <vector>

#include "identify/archive_listing.h"

namespace morvel {

// Before the unpack, for the archive in hand (the table's last entry): true when it may be
// converted. False, with the entry withdrawn, when its new name is taken by another file:
// an earlier conversion of the same upload (the same member names and sizes, and CRCs
// where both kinds keep the same CRC) is noted in one line and named in the file list's
// rewrite, anything else is a problem; and when an archive to be repacked under its own
// name cannot be listed whole (damaged, cut short), a problem too. A volume of a
// multi-volume set (ARJ, a split ZIP) is kept as found, with one line saying which it is.
bool NewNameFree();

// After the unpack of an archive repacked under its own name: true when the work
// directory holds every member its headers list, each with its size and CRC. False, with
// the problem logged, otherwise (the caller empties the work directory and withdraws).
bool UnpackGaveEveryMember();

// The files the packer takes, read just before the pack when the archive is repacked
// under its own name.
struct PackCheck {
  bool ownName = false;
  bool listed = false;  // the work directory could be read
  std::vector<ListedMember> files;
};
PackCheck FilesToPack();
// After the pack: true when the new archive in the work directory may take its place;
// false, with the problem logged, the work directory emptied and the entry withdrawn, when
// it does not hold exactly the files packed.
bool NewArchiveHoldsAll(const PackCheck& check);

}  // namespace morvel
