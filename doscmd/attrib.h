// The attrib command: the read-only attribute of files, below directories with /S.
#pragma once
#include <string>
#include <vector>

#include "doscmd/streams.h"

namespace doscmd {

// Answers the errorlevel it sets, as every built-in file command does.
int Attrib(const std::vector<std::string>& args, const Streams& io);

}  // namespace doscmd
