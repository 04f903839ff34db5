// End-to-end runs of the built programs in a temporary file area.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Where the build put the programs.
std::string BuildDir();
std::string Morvel();
std::string Dosbin(const std::string& name);

struct Result {
  int exitCode = -1;
  std::string output;  // standard output and error
};

inline const char kUnset[] = "<unset>";

// Runs a host program with an argument vector in `cwd`. The environment is the test's
// own less COMSPEC, scan, scanpar and the MORVEL_ variables, plus `env` (kUnset unsets).
Result RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
           const std::map<std::string, std::string>& env = {}, const std::string& input = "");

// A temporary file area, removed afterwards.
struct Area {
  Area();
  ~Area();
  std::string path;
  std::string Path(const std::string& name) const { return path + "/" + name; }
  void Write(const std::string& name, const std::string& data) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> List(const std::string& dir = "") const;  // sorted, recursive
};

// Bytes that are the same on every run of a test: text-like and random-like.
std::string Text(size_t size, unsigned seed = 1);
std::string Noise(size_t size, unsigned seed = 1);

// The one-line ClamAV database that names the EICAR test string, and that string.
std::string EicarDatabase();
std::string Eicar();

// The DOS form of a host path (C: is the host root).
std::string DosPath(const std::string& host);

// An installation of the program in `area`: bin/morvel, a link to the built program
// (so that bin/MORVEL.MVX is its configuration file, written when `config` is not
// empty), the file area files/ and the scanner's database; answers the environment
// that gives the scanner that database.
std::map<std::string, std::string> Install(const Area& area, const std::string& config = "");

// Fails the test unless the program ran with exit code 0.
void MustRun(const std::vector<std::string>& argv, const std::string& cwd,
             const std::map<std::string, std::string>& env = {}, const std::string& input = "");

}  // namespace e2e
