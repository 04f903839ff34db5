// LHA: unpacking with the lha of lhasa, packing with our own -lh5- writer.
#include "codecs/archive.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_with_writer.h"
#include "dosbin/programs.h"
#include "dosbin/read_back.h"
#include "dosbin/unpack.h"
#include "platform/host/letters.h"

namespace dosbin {

// lha x|e archive [destdir\] [names]; lha a|m archive [filespecs]; lha l|v|t archive.
// Switches (/n, -m, ...) are accepted and change nothing.
int LhaMain(const CommandLine& line) {
  if (line.words.size() < 2) {
    Say("usage: lha <command> [switches] archive[.LZH] [names...]");
    return 1;
  }
  std::string command = dos::UpperCase(line.words[0]);
  std::vector<std::string> rest(line.words.begin() + 2, line.words.end());
  if (command == "A" || command == "M" || command == "U") {
    return PackWithWriter("lha", "LZH", line.words[1], ".LZH", rest, command == "M",
                          ReadBackBeforePlacing(ArchiveFormat::kLzh, codecs::WriterFor(ArchiveFormat::kLzh)));
  }
  const UnpackEngine& engine = UnpackEngineFor("lha");
  UnpackJob job;
  if (!FindArchive(engine, line.words[1], &job.archive)) return 1;
  if (command == "L" || command == "V" || command == "T")
    return RunProgram("lha", {command == "T" ? "t" : command == "L" ? "l" : "v", job.archive}, CurrentHostDir()) == 0
               ? 0
               : 1;
  if (command != "X" && command != "E") {
    Say("lha: command " + line.words[0] + " is not supported here");
    return 1;
  }
  if (!TakeDestination(engine, rest, &job)) return 1;
  return UnpackArchive(engine, job);
}

}  // namespace dosbin
