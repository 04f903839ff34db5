#include "scanning/scan_ahead.h"

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "drivers/command_runner.h"
#include "drivers/own_files.h"
#include "drivers/unpack_commands.h"
#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/program_guard.h"
#include "platform/host/held_dir.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_env.h"
#include "platform/host/host_file.h"
#include "platform/host/host_process.h"
#include "platform/host/host_tree.h"
#include "platform/host/passed_dir.h"
#include "report/run_log.h"
#include "scanning/scan_and_repack.h"


namespace morvel {

namespace {

// One run of the interpreter, all of it fixed before the worker starts it.
struct Step {
  dos::CapturedCommand command;
  std::string batchPath, batchText;  // the batch file written first ("" for none)
  bool started = false;
  uint16_t status = 0;  // as an interpreter run in hand answers it
  std::string output;
};

struct Job {
  std::string name;
  size_t place = 0;
  char kind = 'X';
  std::string entry;       // its directory's name in the jobs' directory
  std::string dir, files;  // host paths: the job's own, and the one it unpacks into
  // The job's directory as made: this process reaches it and its files through the handle
  // alone (`own`, `ownFiles`), the job's programs through their copy of it.
  dos::HeldDir held;
  std::string own, ownFiles;
  std::string archive, found;  // the archive's host path, and its identity when queued
  bool mute = false;
  bool openedUp = false;  // the owner was given access to everything unpacked
  Step unpack, scan;
  std::atomic<bool> dropped{false};
  std::thread worker;
};

struct Ahead {
  bool on = false;
  char drive = 0;  // the letter that names a job's files directory to its programs
  std::string dir;
  dos::HeldDir held;  // the jobs' directory as made: one put in its place is not taken from
  int made = 0;
  std::deque<std::unique_ptr<Job>> queue;
  std::unique_ptr<Job> taken;  // the job of the archive in hand, until its scan is taken
};
Ahead A;

// The worker's part: host files of the job's own and one program; nothing program-wide.
void RunStep(Step& step) {
  std::string written;
  if (!step.batchPath.empty()) {
    std::string identity;
    if (!dos::WriteStepBatch(step.batchPath, step.batchText, &identity)) return;
    step.command.environment.push_back(identity);
    written = dos::FileIdentity(step.batchPath);
  }
  dos::CapturedRun run = dos::RunCaptured(step.command);
  step.started = run.exitCode >= 0;
  step.status = dos::StatusFromWait(run.waitStatus);
  step.output = run.output;
  // A member of the batch file's name, unpacked on top of it, stays as in hand.
  std::string text, error;
  if (!step.batchPath.empty() && !written.empty() && dos::FileIdentity(step.batchPath) == written &&
      dos::ReadHostFile(step.batchPath, &text, &error) && text == step.batchText)
    static_cast<void>(dos::RemoveHostFile(step.batchPath));  // left behind, it is cleared with the job
}

void Work(Job* job) {
  RunStep(job->unpack);
  if (job->dropped || !job->unpack.started || job->unpack.status != 0) return;
  // As in hand, members of mode 000 are opened up before the scan; what cannot be is
  // done again in hand, where the log says why.
  std::string error;
  job->openedUp = dos::GiveOwnerAccessBelow(job->ownFiles, &error);
  if (job->openedUp) RunStep(job->scan);
}

std::string DriveVariable() { return std::string("MORVEL_DRIVE_") + A.drive; }

// An interpreter run as RunCommand starts it, the step's batch file (a host path) and the
// drive of the job's files told through its environment. The job's directory is handed to
// it alone, as the work directory is to a step in hand: what it and the programs it starts
// do in that drive goes through the descriptor, never through the names above it.
dos::CapturedCommand Interpreter(const Job& job, const std::string& tail, const std::string& batchHost) {
  dos::CapturedCommand c;
  std::string comspec = S.ComSpec.substr(0, 79);
  c.program = dos::ProgramHostPath(comspec);
  c.argv = {comspec, tail.substr(0, 126)};
  std::vector<std::string> own = dos::PassedDirEnvironment(dos::kHandedDown, job.dir);
  // The scanner's notes are those of a scan in hand; a job's verdict stands only when clean.
  own.insert(own.end(), {DriveVariable() + "=" + job.files, "MORVEL_UNPACK_SHARE=" + std::to_string(S.Jobs),
                         "MORVEL_SCAN_REPORT="});
  c.environment = dos::GuardedEnvironment(AreaDirs(), batchHost, own);
  c.joinErrors = true;
  c.captureDir = job.own;
  c.handDown = job.held.Handle();
  return c;
}

// The job's directory and its files directory, made and held through the jobs' directory
// held: a link put in the place of its name is never followed.
bool MakeJobDirs(Job* job) {
  job->entry = std::to_string(++A.made);
  job->dir = A.dir + "/" + job->entry;
  job->files = job->dir + "/files";
  dos::HeldDir files;
  std::string error;
  if (!A.held.MakeInside(job->entry, &job->held, &error) || !job->held.MakeInside("files", &files, &error))
    return false;
  job->own = job->held.Through();
  job->ownFiles = job->own + "/files";
  return true;
}

// Through the handles made: whatever was put in the place of the names, only what the job
// made is removed.
void RemoveJob(Job& job) {
  job.dropped = true;
  if (job.worker.joinable()) job.worker.join();
  std::string error;
  if (job.held.IsOpen() && job.held.Clear(&error)) static_cast<void>(A.held.RemoveInside(job.entry, job.held));
  job.held.Close();
}

bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

// Output that names the job's directory (by its name or its descriptor) would not read as
// it does in hand.
bool NamesItself(const std::string& output) {
  return Contains(output, std::string(1, A.drive) + ":") || Contains(output, A.dir) ||
         Contains(output, "/proc/self/fd/");
}

// A jobs' directory replaced meanwhile: said once, and the rest of the walk treats one
// archive at a time.
bool StillAhead(const Job& job) {
  std::string why;
  if (A.held.StillAt(&why) && job.held.StillAt(&why)) return true;
  ProblemLog("The jobs' directory " + S.TempDir + ".ahead is no longer the one this run made (" + why +
             "): the rest of the walk treats one archive at a time");
  A.on = false;
  return false;
}

// An unpack in hand would have ended the same: the stand-in's limits (8 the disk's
// reserve, 9 the expansion ratio) and a signal depend on what else was in flight.
// An archive replaced or changed since its job was queued is not the one the job unpacked.
bool StandsForUnpack(const Job& job) {
  uint16_t code = job.unpack.status;
  return !job.found.empty() && dos::FileIdentity(job.archive) == job.found && job.unpack.started &&
         code < 0x100 && code != 8 && code != 9 && (code != 0 || job.openedUp) && !NamesItself(job.unpack.output);
}

}  // namespace

std::string AheadDirHost() { return dos::ResolveHost(S.MainDir + "TEMPMVX") + ".ahead"; }

void StartScanAhead() {
  if (S.Jobs < 2 || S.DryRun || A.on) return;
  for (char l = 'Z'; l >= 'D' && !A.drive; --l)
    if (dos::GetEnv(std::string("MORVEL_DRIVE_") + l).empty()) A.drive = l;
  A.dir = AheadDirHost();
  std::string error;
  A.on = A.drive && A.held.Make(A.dir, &error);
}

bool ScanAheadOn() { return A.on; }
int AheadQueued() { return static_cast<int>(A.queue.size()); }
size_t NextPlaceAhead() { return A.queue.empty() ? 0 : A.queue.back()->place + 1; }

bool UnpackAhead(const std::string& name, char kind, size_t place) {
  std::string archive = AddBackslash(S.ArchiveDir) + name;
  UnpackStep inHand, step;
  // A step that DOS would refuse in hand is refused there, as one at a time.
  if (!A.on || !PlanUnpack(kind, archive, S.TempDir, &inHand) || inHand.tail.size() > kTailLimit ||
      inHand.batchCommand.size() > kBatchLineLimit || ScanCommandFor(S.TempDir).size() > kBatchLineLimit)
    return false;
  auto job = std::make_unique<Job>();
  if (!MakeJobDirs(job.get())) {
    RemoveJob(*job);
    return false;
  }
  job->name = name;
  job->kind = kind;
  job->place = place;
  job->archive = dos::ResolveHost(archive);
  job->found = dos::FileIdentity(job->archive);
  PlanUnpack(kind, archive, std::string(1, A.drive) + ":", &step);
  job->mute = step.mute;
  std::string unpackBatch = step.batchCommand.empty() ? "" : job->ownFiles + "/" + kUnpackBatch;
  job->unpack.command = Interpreter(*job, step.tail, unpackBatch);
  if (step.inDestination) {
    job->unpack.command.workDirFd = job->held.Handle();
    job->unpack.command.workDir = "files";
  } else {
    job->unpack.command.workDir = dos::ResolveHost(S.ArchiveDir);
  }
  job->unpack.batchPath = unpackBatch;
  job->unpack.batchText = unpackBatch.empty() ? "" : BatchText(step.batchCommand, "CTTY CON");
  std::string scanBatch = job->own + "/" + kScanBatch;
  job->scan.command = Interpreter(*job, std::string("/C ") + kScanBatch, scanBatch);
  job->scan.command.workDirFd = job->held.Handle();
  job->scan.batchPath = scanBatch;
  job->scan.batchText = BatchText(ScanCommandFor(std::string(1, A.drive) + ":"), "CTTY CON");
  job->worker = std::thread(Work, job.get());
  A.queue.push_back(std::move(job));
  return true;
}

void DropPassedOver(size_t place) {
  while (!A.queue.empty() && A.queue.front()->place < place) {
    RemoveJob(*A.queue.front());
    A.queue.pop_front();
  }
}

bool TakeUnpackAhead(size_t place) {
  A.taken.reset();
  DropPassedOver(place);
  if (A.queue.empty()) return false;
  Job& job = *A.queue.front();
  if (job.worker.joinable()) job.worker.join();
  std::string error;
  if (job.place != place || !A.on || !StillAhead(job) || !StandsForUnpack(job) || !dos::DirectoryIsEmpty(S.TempDir) ||
      !MoveIntoWorkDir(job.ownFiles, &error)) {
    // What had moved goes again: the unpack in hand starts from an empty work directory.
    if (!error.empty()) {
      ProblemLog(S.CurrentArchive + ": " + error);
      EmptyWorkDir();
    }
    DropAhead();
    return false;
  }
  OpenUpWorkDir();
  if (!job.mute) screen::Write(job.unpack.output);
  if (job.kind == 'Z') S.ArchiveDir = AddBackslash(S.ArchiveDir);
  S.StepRefused = false;
  SetUnpackExitCode(job.unpack.status);
  A.taken = std::move(A.queue.front());
  A.queue.pop_front();
  RemoveJob(*A.taken);
  return true;
}

bool TakeScanAhead() {
  std::unique_ptr<Job> job = std::move(A.taken);
  if (!job || !job->scan.started || job->scan.status != 0 || NamesItself(job->scan.output)) {
    DropAhead();
    return false;
  }
  screen::Write(job->scan.output);
  return true;
}

void DropAhead() {
  for (auto& job : A.queue) job->dropped = true;
  for (auto& job : A.queue) RemoveJob(*job);
  A.queue.clear();
}

void StopScanAhead() {
  DropAhead();
  A.taken.reset();
  std::string why;
  if (A.held.IsOpen() && A.held.StillAt(&why) && A.held.Clear(&why)) A.held.Remove();
  A.held.Close();
  A.on = false;
  A.drive = 0;
  A.dir.clear();
}

}  // namespace morvel
