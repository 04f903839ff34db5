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
// NAME.EXE, NAME.BAT, or the name itself when the host can run it); a bare word looks in
// the current directory (NAME.COM, NAME.EXE, NAME.BAT, or the name with its .COM, .EXE or
// .BAT extension), then in dosbin/ beside this executable (the name without a .COM or .EXE
// extension, then with .COM, .EXE, .BAT), then on the host PATH (a .COM or .EXE extension
// dropped). The first two give DOS programs, the PATH gives host programs.
Program FindProgram(const std::string& word);

// A host program's arguments: every DOS path (drive and colon first, or a backslash)
// becomes a host path; one with wildcards in its name becomes the matching files in
// name order, or stays as translated when none matches.
std::vector<std::string> HostArguments(const std::vector<std::string>& dosArgs);

// The dosbin/ directory searched for DOS programs.
std::string DosBinDir();

}  // namespace doscmd
