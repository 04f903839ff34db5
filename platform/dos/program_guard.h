// Which programs the command interpreters that Morvel starts may run. Morvel tells them
// through their environment: MORVEL_AREA holds the host directories of the file area (the
// uploads, and the directory treated, where the work directory lies), separated by ':'
// as in PATH, and MORVEL_BATCH the one batch file that Morvel wrote for the step at hand,
// with MORVEL_BATCH_ID the file it wrote there (device and inode): the area's owner can
// rename files in the area, so a file put under the batch file's name is not it.
// No program or batch file that lies in one of those directories or below them runs
// (nor one that a link elsewhere leads to there), except that batch file; the
// interpreter's own installed programs (dosbin/) are never the area's.
#pragma once
#include <string>
#include <vector>

namespace dos {

// Morvel's side, before every program it starts: the area's directories (DOS paths; empty
// ones are left out) and the step's batch file (a DOS path, "" when the step wrote none).
void GuardChildren(const std::vector<std::string>& areaDirs, const std::string& stepBatch);
// Morvel's side, as it writes a step's batch file: the open file is the one that the next
// GuardChildren naming a batch file tells the interpreter to run.
void RememberStepBatch(int fd);
// Writes a step's batch file as a new file at the host path (never through a link) for a program
// started with an environment of its own: `identityEntry` is the NAME=value entry that
// tells the interpreter the file written, taken from the open file.
bool WriteStepBatch(const std::string& hostPath, const std::string& text, std::string* identityEntry);
// The same told through a whole environment of its own instead of this process's: a copy
// of it with the two variables set (the step's batch file given as a host path) and the
// `extra` NAME=value entries put in; for programs started while this one goes on. The
// batch file's identity is added once it is written (WriteStepBatch).
std::vector<std::string> GuardedEnvironment(const std::vector<std::string>& areaDirs,
                                            const std::string& stepBatchHost,
                                            const std::vector<std::string>& extra);

// The interpreter's side: whether the host file may run, by what its parent told it; the
// step's batch file (its host path, "" when none was given), and whether a file is it.
bool MayRun(const std::string& hostPath);
std::string StepBatch();
bool IsStepBatch(const std::string& hostPath);
// Whether the open file is the one Morvel wrote as the step's batch file (and this user's).
bool IsStepBatchFile(int fd);

}  // namespace dos
