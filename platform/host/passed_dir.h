// The holder's side of the work directory handed down to the programs a run starts.
#pragma once
#include <string>
#include <vector>

namespace dos {

// The work directory a run holds open, handed down to the programs it starts: they reach
// it and everything below it through the inherited descriptor (/proc/self/fd/N, which
// leads to that very directory whatever becomes of its name), never by its name. The
// holder itself keeps the names: it works through its own handle and checks the name.
// Set by the holder (descriptor not closed on exec, MORVEL_WORKDIR_FD and MORVEL_WORKDIR);
// -1 stops it.
void PassWorkDir(int fd, const std::string& hostPath);
// The same told to one program only, through its own environment: the entries that name
// `hostPath` as the work directory it reaches through its descriptor `fd`.
std::vector<std::string> PassedDirEnvironment(int fd, const std::string& hostPath);
// Whether this process called PassWorkDir: the holder, which keeps the names.
bool HoldsWorkDir();

}  // namespace dos
