// The DOS programs of the stand-in, each given its split command line; they answer the
// exit code.
#pragma once
#include "dosbin/command_line.h"

namespace dosbin {

int PkzipMain(const CommandLine& line);
int PkunzipMain(const CommandLine& line);
int ArjMain(const CommandLine& line);
int LhaMain(const CommandLine& line);
int PkpakMain(const CommandLine& line);
int PkunpakMain(const CommandLine& line);
int PakMain(const CommandLine& line);
int ZooMain(const CommandLine& line);
int SqzMain(const CommandLine& line);
int ScanMain(const CommandLine& line);

}  // namespace dosbin
