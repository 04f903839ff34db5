// ZOO: unpacking with unar, packing with our own writer (-lh5-, zoo's method 2).
#include <iostream>
#include <iterator>

#include "codecs/archive.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_with_writer.h"
#include "dosbin/programs.h"
#include "dosbin/read_back.h"
#include "dosbin/unpack.h"

namespace dosbin {

// zoo x|e[modifiers] archive [destdir\]; zoo a[modifiers] archive [filespecs], with
// M (move) and C (archive comment from standard input) among the modifiers;
// zoo l|v archive. Members keep their directories whatever ':' or '/' say.
int ZooMain(const CommandLine& line) {
  if (line.words.size() < 2) {
    Say("usage: zoo {a|x|l}[modifiers] archive[.ZOO] [names...]");
    return 1;
  }
  std::string command = line.words[0];
  char verb = static_cast<char>(command[0] >= 'A' && command[0] <= 'Z' ? command[0] - 'A' + 'a' : command[0]);
  std::string modifiers = command.substr(1);
  std::vector<std::string> rest(line.words.begin() + 2, line.words.end());
  if (verb == 'a' || verb == 'u') {
    bool move = modifiers.find('M') != std::string::npos;
    std::string comment;
    if (modifiers.find('C') != std::string::npos)
      comment.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return PackWithWriter("zoo", "ZOO", line.words[1], ".ZOO", rest, move,
                          ReadBackBeforePlacing(ArchiveFormat::kZoo, codecs::WriterFor(ArchiveFormat::kZoo, comment)));
  }
  const UnpackEngine& engine = UnpackEngineFor("zoo");
  UnpackJob job;
  if (!FindArchive(engine, line.words[1], &job.archive)) return 1;
  if (verb == 'l' || verb == 'v') return RunProgram("lsar", {"-l", job.archive}, CurrentHostDir()) == 0 ? 0 : 1;
  if (verb == 't') return RunProgram("lsar", {"-t", job.archive}, CurrentHostDir()) == 0 ? 0 : 1;
  if (verb != 'x' && verb != 'e') {
    Say("zoo: command " + command + " is not supported here");
    return 1;
  }
  if (!TakeDestination(engine, rest, &job)) return 1;
  return UnpackArchive(engine, job);
}

}  // namespace dosbin
