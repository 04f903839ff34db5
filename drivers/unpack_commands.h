// One unpack driver per archive kind: the archive in hand, ArchiveDir + CurrentArchive,
// is extracted into the work directory by its archiver.
#pragma once
#include <cstdint>
#include <string>

namespace morvel {

// How a kind's archiver is started for `archive` (its DOS path) and the directory `dest`:
// the interpreter's tail, and for the kinds run through a batch file (LZH, SQZ) the
// batch file's command; those and ZOO run inside `dest`.
struct UnpackStep {
  std::string tail;
  std::string batchCommand;  // "" when the tail names the archiver itself
  bool inDestination = false;
  bool mute = false;  // what the archiver prints is not shown
  std::string leadText = "traitement de ";
};
// False for a letter that no driver unpacks.
bool PlanUnpack(char kind, const std::string& archive, const std::string& dest, UnpackStep* step);
// The batch file the LZH and SQZ drivers write in the destination.
inline constexpr char kUnpackBatch[] = "arcmvx.bat";

// The driver of a kind letter; any other letter runs none.
void UnpackArchive(char kind);
// The exit code of the last unpack run (0 when none ran).
uint16_t UnpackExitCode();
// The exit code of an unpack that ran before its archive came in hand.
void SetUnpackExitCode(uint16_t code);

}  // namespace morvel
