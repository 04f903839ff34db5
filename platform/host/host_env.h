// The environment of this process and of the programs it starts, its names taken
// without regard to case as DOS takes them.
#pragma once
#include <string>
#include <vector>

namespace dos {

// Looked up without regard to case; `found` tells an empty value from a missing one.
std::string GetEnv(const std::string& name, bool* found = nullptr);
// Sets an environment variable for this process and the programs it starts; an empty
// value removes it. Every variable of the same name without regard to case goes first.
void SetEnv(const std::string& name, const std::string& value);
// The whole environment, "NAME=value" each, in the order the host keeps it.
std::vector<std::string> Environment();

}  // namespace dos
