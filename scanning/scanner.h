// Whether the virus scan can work at all, and what the run's scans came to: the start-up
// probe, the count of archives not scanned, and the stop once the scanner is gone.
#pragma once
#include <string>
#include <vector>

namespace morvel {

constexpr int kScannerGoneExit = 12;  // the scan cannot work: nothing more was treated
constexpr int kUnscannedExit = 13;    // the run ended, but some archive was not scanned
constexpr int kFailuresInARow = 3;    // this many archives in a row not scanned: the scanner is gone

// At start-up, before the work directory is made: when the scanner command is the stand-in
// SCAN, checks that its scan can work (a ClamAV daemon that answers, having loaded its
// database, or a database that clamscan loads), starting the run's own daemon for a walk
// of `walkFiles` files. When it cannot, stops the program with kScannerGoneExit and one
// line on the screen and in the log. A scanner command of the operator's own is not probed.
void ProbeScanner(int walkFiles);
bool IsStandInScanner(const std::string& command);

// The scanner's notes: what the stand-in said of the scan just run, each line about a
// member of the unpacked archive ("GAME.EXE: Eicar-Test-Signature FOUND").
void BeginScanNotes();
std::vector<std::string> TakeScanNotes();

// After each scan: its outcome, for the count and the rule of kFailuresInARow.
void CountScan(bool scanned, const std::string& why);
bool ScannerGone();
// The stop of a run whose scanner is gone, before the archive `next`: one line on the
// screen, in the transcript and in the log.
void SayScannerGone(const std::string& next);
// After the run log's summary: how many archives were not scanned (nothing when none).
void SayUnscanned();
// The run's exit code as the scans decide it: kScannerGoneExit, kUnscannedExit or 0.
int ScanExitCode();

}  // namespace morvel
