// Names on the command line as host paths, and what the host holds under them (a link is
// never followed).
#pragma once
#include <string>

#include "platform/host/host_entry.h"

namespace dosbin {

// The host path that a DOS path (or a host path holding '/') names.
std::string HostPath(const std::string& dosPath);

// `name` with `ext` (".ZIP") added when its last component has no extension.
std::string WithDefaultExtension(const std::string& name, const std::string& ext);

// The host path of an archive named on the command line: as written when that exists,
// else with the format's extension added when the name has none.
std::string ArchiveHost(const std::string& word, const std::string& ext);
// A word that names a destination directory: it ends with '\' or '/', or is one.
bool LooksLikeDirectory(const std::string& word);
// A word that can only name a directory where a destination may stand: one that looks
// like a directory, or a path from a drive ("D:\TEMP"); no member name has a drive.
bool NamesDirectory(const std::string& word);

// What the host holds at `path`, a link itself (the work directory handed down aside).
dos::HostStat LinkStatus(const std::string& path);
void RemoveQuietly(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
std::string CurrentHostDir();

}  // namespace dosbin
