// The one unpack flow of every stand-in: the archive named, the destination and member
// names taken from the command, a confined unpack through the format's engine, and the
// failure said as "<tool>: <why>". The engines sit in a table keyed by the tool's name
// (unpack_engines.cc); an engine is a host program (its command line, the exit codes it
// accepts, what runs after it) or a function that unpacks in this process.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace dosbin {

struct UnpackJob {
  std::string archive;               // host path
  std::string dest;                  // host directory
  std::vector<std::string> members;  // member names passed on, when the engine takes them
};

// An engine fills `staging`, a fresh private directory, from job.archive.
struct HostProgramEngine {
  std::string program;  // found on PATH, run in the staging directory
  std::function<std::vector<std::string>(const UnpackJob& job, const std::string& staging)> args;
  std::vector<int> accepted;  // exit codes that mean every member was done
  // Runs after the program whatever its exit code; may be empty.
  std::function<void(const UnpackJob& job, const std::string& staging)> after;
};
using InProcessEngine =
    std::function<bool(const UnpackJob& job, const std::string& staging, std::string* error)>;

enum class MemberNames {
  kPassedOn,  // after the optional destination, names of members to unpack
  kRefused,   // the whole archive only: a name left over is refused
};

struct UnpackEngine {
  std::string tool;   // as its messages name it: "arj"
  std::string ext;    // added to an archive name that has none: ".ARJ"
  std::string usage;  // said when no archive is named; "": the program checked that itself
  MemberNames names = MemberNames::kRefused;
  HostProgramEngine host;  // used when inProcess is empty
  InProcessEngine inProcess;
};

// The engine of a tool ("pkunzip", "arj", "lha", "pkpak", "pkunpak", "pak", "zoo", "sqz").
const UnpackEngine& UnpackEngineFor(const std::string& tool);
// The engines a tool's own engine may fall back on.
const HostProgramEngine& UnarEngine();
const HostProgramEngine& NomarchEngine();

// Runs a host-program engine (its program, then what runs after it) and answers the
// program's exit code.
int RunHostEngineForCode(const HostProgramEngine& engine, const UnpackJob& job, const std::string& staging);
// Runs a host-program engine: false, with "<program> failed (exit N)", on another code.
bool RunHostEngine(const HostProgramEngine& engine, const UnpackJob& job, const std::string& staging,
                   std::string* error);

// The steps of the flow, for a program that does more between them (listing, testing).
// The archive a word names, or false, said as "<tool>: no such archive: <word>".
bool FindArchive(const UnpackEngine& engine, const std::string& word, std::string* archive);
// The destination (the first word when it names a directory, else the current directory)
// and the member names; false, said, when that directory is not there or the engine
// refuses the names left over.
bool TakeDestination(const UnpackEngine& engine, std::vector<std::string> words, UnpackJob* job);
// The confined unpack itself, within the limits of unpack_guard.h: 0, or with the failure
// said 1, or the guard's exit code when it stopped the unpack.
int UnpackArchive(const UnpackEngine& engine, const UnpackJob& job);

// The whole flow on the command's words, the archive at words[archiveAt].
int UnpackMain(const UnpackEngine& engine, const std::vector<std::string>& words, size_t archiveAt);

}  // namespace dosbin
