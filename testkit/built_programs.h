// Where the build put the programs, and the DOS form of the paths they are given.
#pragma once
#include <string>

namespace testkit {

std::string BuildDir();
std::string Morvel();
std::string Dosbin(const std::string& name);

// The DOS form of a host path (C: is the host root).
std::string DosPath(const std::string& host);

}  // namespace testkit
