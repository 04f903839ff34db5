// The virus scan of an unpacked archive and the reaction to its verdict, then the
// repacking of the contents into the target format and the placing of the new archive.
#pragma once
#include <string>

namespace morvel {

void ScanAndRepack();
// The scanner's command line in the scan's batch file, for the files of `dir`.
std::string ScanCommandFor(const std::string& dir);
inline constexpr char kScanBatch[] = "arcscan.bat";
// An archive that is not repacked (already in the target kind): scanned like any other,
// the verdict acting as ever, then the work directory emptied and the entry withdrawn.
void ScanOnly();
void RepackAndReplace();
// After the unpack driver: false, with the problem logged, the work directory emptied
// and the entry withdrawn, when the archiver failed or, for an archive repacked under its
// own name, did not give every member; the archive as found then stays the board's copy
// instead of a repacked archive that would miss members.
bool UnpackSucceeded();
// True, with the work directory emptied and the entry withdrawn, when a command for the
// archive in hand was refused for its length: the archive is kept as found.
bool KeptForLength();

}  // namespace morvel
