// The command line, read here and nowhere else: no parameter walks the area; a kind letter
// as parameter 1 walks it into that kind; anything else, in one to five parameters, names
// one archive, with its target kind (or S for sound) as parameter 2 and S for sound as 3.
#pragma once
#include <string>

namespace morvel {

// The parameter is a kind letter, in either case.
bool NamesKind(const std::string& param);
// No parameter, or one to five with a kind letter first: the area is walked.
bool WalksArea();
// One to five parameters, the first not a kind letter: one archive is converted.
bool NamesSingleArchive();
// Parameter 1 in capitals: a kind letter or the single archive's path.
std::string FirstParam();
// Sets S.TargetKind, which nothing else sets: parameter 1's kind letter, else the kind of
// the configuration's T line (S.ConfiguredKind), else LZH; for a single archive the kind
// that parameter 2 names, else LZH, and the sound that parameters 2 and 3 ask for.
void ChooseTargetKind();

}  // namespace morvel
