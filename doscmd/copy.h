// The copy command: files, devices and wildcards, to a file or into a directory.
#pragma once
#include <string>
#include <vector>

#include "doscmd/streams.h"

namespace doscmd {

// Answers the errorlevel it sets, as every built-in file command does.
int Copy(const std::vector<std::string>& args, const Streams& io);

}  // namespace doscmd
