// What the built-in file commands share: their operands and the names they work on.
#pragma once
#include <string>
#include <vector>

namespace doscmd {

inline constexpr const char* kCrLf = "\r\n";

bool EndsInDirMark(const std::string& fileSpec);  // ends in '\' or ':'
bool IsDirectory(const std::string& dosPath);
std::vector<std::string> Operands(const std::vector<std::string>& args);  // switches left out
std::string HostName(const std::string& dosPath);  // the host's spelling of the last part
std::string Directory(const std::string& fileSpec);  // up to the last '\' or ':'
std::string HostChild(const std::string& hostDir, const std::string& name);

}  // namespace doscmd
