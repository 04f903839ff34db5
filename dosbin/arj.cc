// ARJ over the ARJ of Debian (same command syntax). Whatever the switches say about
// paths, members keep their directories both ways.
#include <algorithm>

#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_set.h"
#include "dosbin/programs.h"
#include "dosbin/unpack.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_file.h"
#include "platform/host/letters.h"

namespace dosbin {

namespace {

std::string SwitchValue(const CommandLine& line, char letter, bool* found) {
  std::string v = line.Value(std::string("-") + letter, found);
  if (*found) return v;
  return line.Value(std::string("/") + letter, found);
}

// arj reads a leading '-' as a switch: such names go as "./-name".
std::string ArjName(const std::string& name) { return name[0] == '-' ? "./" + name : name; }

int Pack(const CommandLine& line, bool move) {
  if (line.words.size() < 2) {
    Say("usage: arj a|m archive[.ARJ] [filespec...] [-zcomment.txt]");
    return 1;
  }
  std::string archive = ArchiveHost(line.words[1], ".ARJ");
  std::vector<std::string> specs(line.words.begin() + 2, line.words.end());
  if (specs.empty()) specs.push_back("*.*");
  bool commentGiven = false;
  std::string commentFile = SwitchValue(line, 'z', &commentGiven);
  std::string commentHost;
  if (commentGiven) {
    if (commentFile.empty()) {
      Say("arj: -z needs the name of a comment file");
      return 1;
    }
    commentHost = HostPath(commentFile);
    if (!IsRegularFile(commentHost)) {
      Say("arj: no such comment file: " + commentFile);
      return 1;
    }
  }
  if (Exists(archive) && !IsRegularFile(archive)) {
    Say("arj: " + line.words[1] + " is not a file");
    return 1;
  }
  std::string temp = dos::TempPathBeside(archive, ".arj");
  std::string error;
  std::vector<PackSet> sets;
  bool inner = false;
  if (!CollectForArchive(specs, archive, temp, move, &sets, &inner, &error)) {
    Say("arj: " + error);
    return 1;
  }
  for (auto& m : Flatten(sets)) {
    // arj hangs on a name part that starts with '.', and reads '*' and '?' as wildcards;
    // DOS has no such names.
    bool dotPart = m.name[0] == '.' || m.name.find("/.") != std::string::npos;
    if (dotPart || m.name.find_first_of("*?") != std::string::npos) {
      Say("arj: cannot store " + m.name + ": not a name ARJ can hold");
      return 1;
    }
  }
  if (Flatten(sets).empty()) {
    Say("arj: nothing to pack");
    return 1;
  }
  std::string reason;
  if (Exists(archive) && !inner && !dos::CopyHostFile(archive, temp, &reason)) {
    Say("arj: cannot copy " + archive + ": " + reason);
    return 1;
  }
  auto fail = [&](const std::string& why) {
    RemoveQuietly(temp);
    Say("arj: " + why);
    return 1;
  };
  // The comment goes with the first run of arj (-z sets the archive's comment).
  bool commentDone = !commentGiven;
  auto withComment = [&](std::vector<std::string> args) {
    if (!commentDone) args.insert(args.begin() + 3, "-z" + commentHost);
    commentDone = true;
    return args;
  };
  for (auto& set : sets) {
    // Files by name; then the directories, which arj takes only from a wildcard: for
    // every directory holding directories, "dir/*" with -hbd (directories only).
    std::vector<std::string> files, dirPatterns;
    bool baseHasDirs = false;
    for (auto& m : set.members) {
      if (!m.isDirectory) {
        files.push_back(ArjName(m.name));
        continue;
      }
      size_t slash = m.name.rfind('/');
      if (slash == std::string::npos) baseHasDirs = true;
      else dirPatterns.push_back(m.name.substr(0, slash) + "/*");
    }
    std::sort(dirPatterns.begin(), dirPatterns.end());
    dirPatterns.erase(std::unique(dirPatterns.begin(), dirPatterns.end()), dirPatterns.end());
    if (baseHasDirs) dirPatterns.insert(dirPatterns.begin(), "*");
    for (auto* names : {&files, &dirPatterns}) {
      if (names->empty()) continue;
      std::vector<std::string> args{"a", "-y", "-i", temp};
      if (names == &dirPatterns) args.insert(args.begin() + 3, {"-hbd", "-a1"});
      args.insert(args.end(), names->begin(), names->end());
      int rc = RunProgram("arj", withComment(args), set.base);
      if (rc != 0) return fail("arj failed (exit " + std::to_string(rc) + ")");
    }
  }
  if (inner) {
    // The archive of this name inside what was packed is a member: it goes with the
    // others, and only then does the new archive take the name.
    if (PlaceOverMember(sets, temp, archive, &error)) return 0;
    Say("arj: " + error);
    return 1;
  }
  if (!dos::RenameOnto(temp, archive, &error)) return fail(error);
  if (move) RemovePacked(sets);
  return 0;
}

}  // namespace

// arj e|x archive [destdir\] [names]; arj a|m|u|f archive [filespecs] [-zfile];
// arj l|v|t archive
int ArjMain(const CommandLine& line) {
  if (line.words.empty()) {
    Say("usage: arj <command> [switches] archive[.ARJ] [names...]");
    return 1;
  }
  std::string command = dos::UpperCase(line.words[0]);
  if (command == "E" || command == "X") return UnpackMain(UnpackEngineFor("arj"), line.words, 1);
  if (command == "A" || command == "U" || command == "F") return Pack(line, false);
  if (command == "M") return Pack(line, true);
  if ((command == "L" || command == "V" || command == "T") && line.words.size() >= 2) {
    std::string archive = ArchiveHost(line.words[1], ".ARJ");
    return RunProgram("arj", {command == "T" ? "t" : command == "L" ? "l" : "v", "-y", archive},
                      CurrentHostDir()) == 0
               ? 0
               : 1;
  }
  Say("arj: command " + line.words[0] + " is not supported here");
  return 1;
}

}  // namespace dosbin
