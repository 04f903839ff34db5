// The speaker sweep that marks every logged problem and, with sound on, the farewell.
#pragma once

namespace morvel {

void PlaySweep();

}  // namespace morvel
