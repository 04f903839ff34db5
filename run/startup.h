// The run from start-up to farewell.
#pragma once

namespace morvel {

// The exit code of a run that found another run working in its directory.
constexpr int kAreaBusyExit = 10;
// The exit code of a run that treated nothing because an earlier run left its work directory.
constexpr int kWorkDirLeftExit = 11;

// The whole run; answers the exit code (early ends leave through dos::ProgramExit).
int RunMorvel();
void StartUp();
void RemoveWorkDir();
void ShowUsage();

}  // namespace morvel
