// What the built-in file commands share: their operands, the names and patterns they
// work on, and the texts of DOS errors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "doscmd/streams.h"
#include "platform/dos/dos_find.h"

namespace doscmd {

bool EndsInDirMark(const std::string& fileSpec);  // ends in '\' or ':'
bool IsDirectory(const std::string& dosPath);
std::vector<std::string> Operands(const std::vector<std::string>& args);  // switches left out
std::string HostName(const std::string& dosPath);  // the host's spelling of the last part
std::string Directory(const std::string& fileSpec);  // up to the last '\' or ':'
std::string HostChild(const std::string& hostDir, const std::string& name);

// Says on the console why the command cannot run as typed ("Required parameter
// missing", ...); answers the errorlevel it sets, 1.
int Refuse(const Streams& io, const std::string& message);

// The message for a DOS error number ("File not found", "Access denied", ...).
std::string ErrorText(int error);

// Expands one file pattern: a directory or a pattern ending in '\' or ':' means all
// its files. 0 and the matches in name order, or the DOS error (2 none, 3 no directory).
struct Match {
  std::string dos;       // directory of the pattern + the entry's name
  std::string hostName;  // the host's own spelling of the name
  dos::DirEntry entry;
};
int ExpandSpec(const std::string& fileSpec, uint8_t mask, std::vector<Match>* matches);

}  // namespace doscmd
