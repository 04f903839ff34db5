// A helper process that lives no longer than the program that started it: started with
// an argument vector, stopped and reaped on request, killed by the kernel when its parent
// ends in any way (a crash, kill -9, Ctrl-C). While it lives it holds a lock on a
// directory, so that other processes can tell a daemon that is still starting from one
// that is gone.
#pragma once
#include <string>
#include <vector>

namespace host {

struct Daemon {
  int pid = -1;  // -1: none
};

// A new directory for this process alone (mode 0700) below $TMPDIR, else /tmp, its name
// `prefix` and six random characters.
[[nodiscard]] bool MakePrivateDir(const std::string& prefix, std::string* dir, std::string* error);

// Starts the program at the host path argv[0] with `argv` in the root directory: standard
// input /dev/null, standard output and error appended to `outputPath`, no other descriptor
// of this process but a lock on `holdDir` that it keeps for as long as it lives; SIGKILL
// reaches it when this process ends. False, with the reason, when it cannot be started.
[[nodiscard]] bool StartDaemon(const std::vector<std::string>& argv, const std::string& holdDir,
                 const std::string& outputPath, Daemon* daemon, std::string* error);

// SIGTERM, up to `graceMs` milliseconds to end, then SIGKILL (at once for 0, as a crash
// would end it); reaped either way.
void StopDaemon(Daemon* daemon, int graceMs);

// True while a process holds the lock on `dir` (a daemon started with it lives).
bool DirectoryHeld(const std::string& dir);

}  // namespace host
