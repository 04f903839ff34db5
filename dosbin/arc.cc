// PKPAK, PKUNPAK and PAK: unpacking a plain archive with ARC's own unpacker, any other
// with unar (nomarch when unar is missing); packing with our own ARC and PAK writers,
// which hold no directories.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "codecs/arc/pak_writer.h"
#include "codecs/archive.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_with_writer.h"
#include "dosbin/programs.h"
#include "dosbin/read_back.h"
#include "dosbin/unpack.h"
#include "platform/host/letters.h"

namespace dosbin {

namespace {

int UnpackArc(const std::string& tool, const std::string& archiveWord, const std::vector<std::string>& rest) {
  std::vector<std::string> words{archiveWord};
  words.insert(words.end(), rest.begin(), rest.end());
  return UnpackMain(UnpackEngineFor(tool), words, 0);
}

int ListArc(const std::string& archive) {
  return RunProgram("lsar", {"-l", archive}, CurrentHostDir()) == 0 ? 0 : 1;
}

bool Switch(const CommandLine& line, const std::string& letters) {
  for (char c : letters)
    if (line.Has(std::string("-") + c) || line.Has(std::string("/") + c)) return true;
  return false;
}

// The banner that PAK H reads from standard input: "@file" names the file holding it,
// anything else is the banner itself.
bool ReadBanner(std::string* banner, std::string* error) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  size_t start = input.find_first_not_of(" \t\r\n");
  if (start != std::string::npos && input[start] == '@') {
    std::string name = input.substr(start + 1);
    name.erase(name.find_last_not_of(" \t\r\n\x1a") + 1);
    std::ifstream in(HostPath(name), std::ios::binary);
    if (!in) {
      *error = "cannot read banner file " + name;
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *banner = text.str();
    return true;
  }
  *banner = input;
  return true;
}

}  // namespace

// pkpak [-a|-m] archive[.ARC] [filespecs]; pkpak -v archive
int PkpakMain(const CommandLine& line) {
  if (line.words.empty()) {
    Say("usage: pkpak [-a|-m|-v] archive[.ARC] [filespecs...]");
    return 1;
  }
  if (Switch(line, "vV")) return ListArc(ArchiveHost(line.words[0], ".ARC"));
  if (Switch(line, "eExX")) return UnpackArc("pkpak", line.words[0], {line.words.begin() + 1, line.words.end()});
  return PackWithWriter("pkpak", "ARC", line.words[0], ".ARC", {line.words.begin() + 1, line.words.end()},
                        Switch(line, "mM"),
                        ReadBackBeforePlacing(ArchiveFormat::kArc, codecs::WriterFor(ArchiveFormat::kArc)));
}

// pkunpak archive[.ARC] [destdir\]
int PkunpakMain(const CommandLine& line) {
  if (line.words.empty()) {
    Say("usage: pkunpak archive[.ARC] [destdir\\]");
    return 1;
  }
  if (Switch(line, "vV")) return ListArc(ArchiveHost(line.words[0], ".ARC"));
  return UnpackArc("pkunpak", line.words[0], {line.words.begin() + 1, line.words.end()});
}

// pak e|x archive [destdir\]; pak a|m archive [filespecs]; pak h archive (banner from
// standard input); pak l|v archive. Switches (/WA, /P, ...) are accepted.
int PakMain(const CommandLine& line) {
  if (line.words.size() < 2) {
    Say("usage: pak <command> [switches] archive[.PAK] [names...]");
    return 1;
  }
  std::string command = dos::UpperCase(line.words[0]);
  std::vector<std::string> rest(line.words.begin() + 2, line.words.end());
  if (command == "E" || command == "X") return UnpackArc("pak", line.words[1], rest);
  if (command == "A" || command == "M" || command == "U") {
    return PackWithWriter("pak", "PAK", line.words[1], ".PAK", rest, command == "M",
                          ReadBackBeforePlacing(ArchiveFormat::kPak, codecs::WriterFor(ArchiveFormat::kPak)));
  }
  std::string archive = ArchiveHost(line.words[1], ".PAK");
  if (!IsRegularFile(archive)) {
    Say("pak: no such archive: " + line.words[1]);
    return 1;
  }
  if (command == "L" || command == "V") return ListArc(archive);
  if (command == "H") {
    std::string banner, error;
    if (!ReadBanner(&banner, &error) || !codecs::SetPakBanner(archive, banner, &error)) {
      Say("pak: " + error);
      return 1;
    }
    return 0;
  }
  Say("pak: command " + line.words[0] + " is not supported here");
  return 1;
}

}  // namespace dosbin
