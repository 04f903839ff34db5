// The alarm file left beside the archives after a virus report, and the speaker sweep
// that marks every logged problem.
#pragma once

namespace morvel {

void WriteAlarmFile();
void PlaySweep();

}  // namespace morvel
