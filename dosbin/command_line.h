// The command line as the DOS program sees it, and which program it is.
#pragma once
#include <string>
#include <vector>

namespace dosbin {

// The command line split as the DOS program sees it: switches and the rest in order.
struct CommandLine {
  std::string program;               // upper case, no directory, no extension: "PKZIP"
  std::vector<std::string> switches; // as written, their lead character included
  std::vector<std::string> words;    // everything else, empty splits dropped
  bool Has(const std::string& switchText) const;  // without regard to case
  // The text after a switch that starts with `prefix` ("-z" gives "C:\X.TXT"), or "".
  std::string Value(const std::string& prefix, bool* found = nullptr) const;
};

// `leads` are the characters that start a switch for this program ("-", "/" or "-/").
CommandLine SplitCommandLine(const std::string& program, const std::vector<std::string>& args,
                             const std::string& leads);

// The program's personality: the upper-cased basename of argv[0] without its extension.
std::string Personality(const std::string& argv0);

}  // namespace dosbin
