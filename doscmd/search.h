// Where a command word leads: a batch file, a DOS program or a host program, and the
// arguments a host program gets.
#pragma once
#include <string>
#include <vector>

namespace doscmd {

struct Program {
  enum Kind { kNone, kBatch, kDos, kHost } kind = kNone;
  std::string host;  // the file to run (for a batch file: the one to read)
  std::string dos;   // a batch file's DOS path
};

// The search, without regard to case: a word with a directory looks there only (NAME.COM,
// NAME.EXE, NAME.BAT, or the name itself when the host can run it); a bare word that names
// the step's own batch file (platform/dos/program_guard.h) runs it; any other looks in
// dosbin/ beside this executable (the name without a .COM or .EXE extension, then with
// .COM, .EXE, .BAT), then on the host PATH (a .COM or .EXE extension dropped), then in the
// current directory (NAME.COM, NAME.EXE, NAME.BAT, or the name with its .COM, .EXE or .BAT
// extension). dosbin/ and the current directory give DOS programs, the PATH host
// programs. On the PATH and in the current directory a file that lies in the file area
// Morvel guards is passed over.
Program FindProgram(const std::string& word);

// A host program's arguments: every DOS path (drive and colon first, or a backslash)
// becomes a host path; one with wildcards in its name becomes the matching files in
// name order, or stays as translated when none matches.
std::vector<std::string> HostArguments(const std::vector<std::string>& dosArgs);

// The dosbin/ directory searched for DOS programs.
std::string DosBinDir();

}  // namespace doscmd
