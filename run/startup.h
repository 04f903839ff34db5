// The run from start-up to farewell.
#pragma once

namespace morvel {

// The whole run; answers the exit code (early ends leave through dos::ProgramExit).
int RunMorvel();
void StartUp();
void RemoveWorkDir();
void ShowUsage();

}  // namespace morvel
