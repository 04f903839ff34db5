// A ClamAV daemon of the run's own, for a walk over many archives: it loads the
// signature database once instead of once per archive. Started at start-up, where the
// scanner is tried before anything is treated, named to the scanner stand-ins
// through MORVEL_CLAMD, stopped when the program ends; the kernel kills it should the
// program die first.
#pragma once
#include <string>

namespace morvel {

// Starts one when more than one file is to be walked, MORVEL_CLAMD names no daemon and
// the system's daemon does not serve the scans. Nothing happens when clamd is missing or
// cannot be started, or MORVEL_SCAN_DB names nothing there: the scans go to clamscan.
// With `jobs` scans at a time, it has threads for all of their files at once.
void StartScanDaemon(int filesToWalk, int jobs);
// The last lines of its output, once, when it was started and has ended since (it failed);
// "" otherwise.
std::string OwnDaemonLog();
// A host program of that name on PATH, else in /usr/sbin; "" when there is none.
std::string HostProgram(const std::string& name);
// Stops it and removes its directory; nothing when none runs.
void StopScanDaemon();

}  // namespace morvel
