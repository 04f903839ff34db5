// One to five parameters: a kind letter walks the directory into that kind; anything
// else names one archive, which is identified, recorded and left pending.
#pragma once

namespace morvel {

void ChooseMode();
// The parameters name one archive, and no file of that name is there.
bool SingleArchiveMissing();
void PrepareSingleArchive();

}  // namespace morvel
