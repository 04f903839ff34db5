// PKPAK, PKUNPAK and PAK: unpacking a plain archive with ARC's own unpacker, any other
// with unar (nomarch when unar is missing); packing with our own ARC and PAK writers,
// which hold no directories.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_writer.h"
#include "codecs/arc/pak_writer.h"
#include "dosbin/tool.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/host_file.h"

namespace fs = std::filesystem;

namespace dosbin {

namespace {

// Everything arc left in the staging directory removed, for unar to start afresh.
void ClearStaging(const std::string& staging) {
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
    fs::remove_all(it->path(), ec);
}

// True when the staging directory holds each member as listed, a plain file of its size
// under its name, and nothing else; the members then get the dates of their headers.
bool RestoredAsListed(const std::string& staging, const std::vector<codecs::ArcEntry>& entries) {
  std::error_code ec;
  size_t found = 0;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) ++found;
  if (ec || found != entries.size()) return false;
  for (auto& entry : entries) {
    fs::path member = fs::path(staging) / entry.storedName;
    if (!fs::is_regular_file(fs::symlink_status(member, ec)) || fs::file_size(member, ec) != entry.originalSize)
      return false;
    if (!dos::SetModificationTime(member.string(), dos::HostFromPacked(entry.dosDateTime))) return false;
  }
  return true;
}

// ARC's own unpacker (arc 5.21) takes a millisecond or two where unar takes some 45 (its
// runtime is slow to start), but it refuses or misreads what is not plain ARC, and reads
// some dates as UTC. So it is given only a plain archive, its dates are set again from
// the headers, and whatever it does not restore as listed goes to unar as before.
bool ArcInto(const std::string& archive, const std::string& staging) {
  std::ifstream in(archive, std::ios::binary);
  std::vector<codecs::ArcEntry> entries;
  if (!in || !codecs::ReadArcDirectory(in, &entries) || entries.empty() ||
      !codecs::IsPlainArc(entries) || FindProgram("arc").empty())
    return false;
  // arc never waits for an answer: its standard input is /dev/null.
  bool restored = RunProgram("arc", {"xo", archive}, staging, "/dev/null", true) == 0 &&
                  RestoredAsListed(staging, entries);
  if (!restored) ClearStaging(staging);
  return restored;
}

int UnpackArc(const std::string& tool, const std::string& archiveWord, std::vector<std::string> rest) {
  std::string archive = ArchiveHost(archiveWord, tool == "pak" ? ".PAK" : ".ARC");
  if (!IsRegularFile(archive)) {
    Say(tool + ": no such archive: " + archiveWord);
    return 1;
  }
  std::string dest;
  if (!WholeArchiveDestination(tool, rest, &dest)) return 1;
  std::string error;
  bool ok = UnpackConfined(dest, [&](const std::string& staging) {
    if (ArcInto(archive, staging)) return true;
    if (!FindProgram("unar").empty()) return UnarInto(archive, staging, &error);
    return NomarchInto(archive, staging, &error);
  }, &error);
  if (!ok) {
    Say(tool + ": " + error);
    return 1;
  }
  return 0;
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
                        [](const std::string& path, const std::vector<codecs::Member>& members,
                           std::string* error) { return codecs::WriteArcArchive(path, members, error); });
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
                          [](const std::string& path, const std::vector<codecs::Member>& members,
                             std::string* error) { return codecs::WritePakArchive(path, members, "", error); });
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
