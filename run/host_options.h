// The options of a Linux host's conventions, taken out of the command line before DOS
// counts its parameters: --version (-V), --dry-run (-n), --summary=<file>.
#pragma once
#include <string>
#include <vector>

namespace morvel {

struct HostOptions {
  bool version = false;
  bool dryRun = false;
  std::string summaryPath;     // --summary=<file>, else MORVEL_SUMMARY; "": none
  std::vector<char*> rest;     // argv less the options, argv[0] first
};

HostOptions ReadHostOptions(int argc, char** argv);

// "morvel 1.93" and the engines found on PATH with their versions, in one line.
std::string VersionLine();

}  // namespace morvel
