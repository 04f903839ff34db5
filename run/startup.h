// The run from start-up to farewell.
#pragma once

namespace morvel {

// The exit code of a run that found another run working in its directory.
constexpr int kAreaBusyExit = 10;
// The exit code of a run that treated nothing because the area holds what it would write
// over: an earlier run's work directory, or a file under the name of one of its own.
constexpr int kNothingTreatedExit = 11;

// The whole run; answers the exit code (early ends leave through dos::ProgramExit).
int RunMorvel();
void StartUp();
void RemoveWorkDir();
void ShowUsage();

}  // namespace morvel
