// What every stand-in shares: its command line, host programs run with an argument
// vector, confined unpacking through a private staging directory, and the members that
// packing takes from below a directory.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "codecs/member.h"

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

// One line on standard output.
void Say(const std::string& text);

// The host path that a DOS path (or a host path holding '/') names.
std::string HostPath(const std::string& dosPath);

// `name` with `ext` (".ZIP") added when its last component has no extension.
std::string WithDefaultExtension(const std::string& name, const std::string& ext);

// The host path of a program on PATH, or "" when there is none.
std::string FindProgram(const std::string& name);

// Runs a host program found on PATH in directory `cwd` (its standard error joined to
// standard output, or both to /dev/null when `quiet`; its standard input the file
// `stdinPath` when one is given). Answers its exit code, -1 when it is missing or cannot start, -2 when a
// signal ended it.
int RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& stdinPath = "", bool quiet = false);

// Where an unpack command that takes the whole archive puts it: the first word after the
// archive when it names a directory, else the current directory. False, said in one line,
// when member names are left over.
bool WholeArchiveDestination(const std::string& tool, std::vector<std::string> words,
                             std::string* dest);

// Unpacks into the host directory `dest`: `engine` fills a fresh private staging
// directory (its argument) and answers false on failure; then every regular file and
// directory found there moves into `dest` under its confined path (no part of which may
// be a link), keeping its date; links, devices and names that lead nowhere are dropped
// with a message. Nothing outside `dest` is written. The staging directory is removed.
bool UnpackConfined(const std::string& dest, const std::function<bool(const std::string&)>& engine,
                    std::string* error);

// The members a packer takes: for a file pattern such as DIR\*.*, everything below DIR,
// subdirectories included, stored relative to DIR; for DIR\*.TXT the matching files of
// DIR; for a single file that file. `exclude` holds host paths never taken (the archive
// itself and its temporary). Fails on a link or a device below the directory.
struct PackSet {
  std::string base;                    // host directory the names are relative to
  std::vector<codecs::Member> members; // directories before what they hold
};
bool CollectMembers(const std::string& fileSpec, const std::vector<std::string>& exclude,
                    PackSet* set, std::string* error);
// Every file pattern of the command, one set per pattern; fails when two members share a name.
bool CollectAll(const std::vector<std::string>& fileSpecs, const std::vector<std::string>& exclude,
                std::vector<PackSet>* sets, std::string* error);
std::vector<codecs::Member> Flatten(const std::vector<PackSet>& sets);

// Removes what was packed: the files, then the directories left empty, deepest first.
void RemovePacked(const std::vector<PackSet>& sets);

void RemoveQuietly(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
std::string CurrentHostDir();

}  // namespace dosbin

namespace dosbin {

// The host path of an archive named on the command line: as written when that exists,
// else with the format's extension added when the name has none.
std::string ArchiveHost(const std::string& word, const std::string& ext);
// A word that names a destination directory: it ends with '\' or '/', or is one.
bool LooksLikeDirectory(const std::string& word);

// The programs, each given its split command line; they answer the exit code.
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

namespace dosbin {

using Writer = std::function<bool(const std::string& archive, const std::vector<codecs::Member>& members,
                                  std::string* error)>;

// Packs the file specs into a new archive with one of our writers (which writes to a
// temporary file and renames it into place), then with `move` removes what it packed.
// An archive of that name that exists already is left alone and the call fails.
int PackWithWriter(const std::string& tool, const std::string& format, const std::string& archiveWord,
                   const std::string& ext, std::vector<std::string> specs, bool move, const Writer& write);

// Unpacks with unar into the staging directory (no containing directory, no recursion
// into inner archives, DOS names read as code page 437).
bool UnarInto(const std::string& archive, const std::string& staging, std::string* error);
// Unpacks with nomarch into the staging directory, names in their stored case.
bool NomarchInto(const std::string& archive, const std::string& staging, std::string* error);

}  // namespace dosbin
