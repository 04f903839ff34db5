// Host services that a command interpreter needs beyond the DOS file services: the NUL
// device, new files that must not exist yet, the environment of the children, and the
// host's own program files. Every call that can fail answers a DOS error number.
#pragma once
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"

namespace dos {

// The NUL device, opened for reading (always at its end) or for writing (swallows all).
[[nodiscard]] int OpenNul(DosFile& file, bool forWrite);
// Creates a file that does not exist yet; 5 when the name is taken.
[[nodiscard]] int CreateNew(DosFile& file, const std::string& dosPath);
[[nodiscard]] int CreateNewHost(DosFile& file, const std::string& hostPath);  // the same, resolved
// True when the file is a terminal (a person types at it or reads it).
bool IsTerminal(const DosFile& file);

// The directories of the host's PATH, in order; an empty entry is the current directory.
std::vector<std::string> HostPathDirs();
// A regular file that the host can run.
bool IsHostExecutable(const std::string& hostPath);
// The host path of the entry `name` in the host directory `hostDir`: the exact name first,
// else the first without regard to case in byte order; "" when there is none.
std::string FindHostEntry(const std::string& hostDir, const std::string& name);

}  // namespace dos
