// An installation of the built program in a scratch directory, as an operator makes one.
#pragma once
#include <map>
#include <string>

#include "testkit/scratch_dir.h"

namespace testkit {

// bin/morvel, a link to the built program (so that bin/MORVEL.MVX is its configuration
// file, written when `config` is not empty), the file area files/ and the scanner's
// database; answers the environment that gives the scanner that database.
std::map<std::string, std::string> Install(const ScratchDir& area, const std::string& config = "");

}  // namespace testkit
