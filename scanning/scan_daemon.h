// A ClamAV daemon of the run's own, for a walk over many archives: it loads the
// signature database once instead of once per archive. Started as the walk begins (the
// database loads while the first archive is unpacked), named to the scanner stand-ins
// through MORVEL_CLAMD, stopped when the program ends; the kernel kills it should the
// program die first.
#pragma once

namespace morvel {

// Starts one when more than one file is to be walked, MORVEL_CLAMD names no daemon and
// the system's daemon does not serve the scans. Nothing happens when clamd is missing or
// cannot be started, or MORVEL_SCAN_DB names nothing there: the scans go to clamscan.
// With `jobs` scans at a time, it has threads for all of their files at once.
void StartScanDaemon(int filesToWalk, int jobs);
// Stops it and removes its directory; nothing when none runs.
void StopScanDaemon();

}  // namespace morvel
