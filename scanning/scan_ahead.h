// Archives unpacked and scanned ahead of the one in hand, when S.Jobs is above 1. Each job
// has a directory of its own in the jobs' directory beside the work directory, and runs
// the same interpreter, stand-ins and daemon as a step in hand, on a worker thread that
// only starts programs and keeps what they answer and print: the program-wide state, the
// screen and the log stay the main thread's. The archive in hand takes its job's files into
// the work directory and shows what the archiver printed where an unpack in hand shows it,
// so a run shows and writes the same as one that treats each archive in turn. What a job
// cannot stand for exactly (a start that failed, an unpack stopped at a limit or by a
// signal, a verdict other than clean, output that names the job's own directory) is done
// again in hand once everything ahead is dropped, as a run of one at a time does it.
// The jobs' directory and each job's are held open from the moment they are made: this
// process works in them through those handles, and a job's programs get its handle alone
// (platform/host/passed_dir.h), so a link put in the place of a name leads nowhere.
#pragma once
#include <string>

namespace morvel {

// The host path of the jobs' directory: the work directory's, ".ahead" added (no DOS name).
std::string AheadDirHost();
// At the walk's start; nothing when S.Jobs is 1, when no drive letter is free for the
// jobs or the jobs' directory cannot be made: then every archive is treated in turn.
void StartScanAhead();
bool ScanAheadOn();
// Jobs queued, ended or not.
int AheadQueued();
// Jobs go by the place of their archive in the walk. The place after the last job queued,
// 0 when none is.
size_t NextPlaceAhead();
// Queues a job for the archive `name` of S.ArchiveDir, of kind `kind`, at `place`; false
// when it is not one (its command tail in hand would be cut): it is then unpacked in hand.
bool UnpackAhead(const std::string& name, char kind, size_t place);
// The jobs of archives before `place`, which the walk passed over, dropped.
void DropPassedOver(size_t place);
// For the archive in hand, at `place`: its job, once ended, gives its files to the work
// directory, its output to the screen and its exit code to the unpack driver (true) when
// it stands for an unpack in hand; else, with everything ahead dropped, false: the caller
// unpacks in hand.
bool TakeUnpackAhead(size_t place);
// After TakeUnpackAhead: true, and what the scan printed shown, when the job's verdict
// was clean; else, with everything ahead dropped, false: the caller scans in hand.
bool TakeScanAhead();
// Every job waited for (a scan not begun is not run) and its directory removed.
void DropAhead();
// At the walk's end and whatever ends the program: DropAhead and the jobs' directory removed.
void StopScanAhead();

}  // namespace morvel
