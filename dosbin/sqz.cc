// SQZ: our own reader and writer, both ways.
#include <algorithm>
#include <map>

#include "codecs/archive.h"
#include "codecs/sqz/sqz_reader.h"
#include "dosbin/dos_member_names.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_set.h"
#include "dosbin/programs.h"
#include "dosbin/read_back.h"
#include "dosbin/unpack.h"
#include "platform/host/held_dir.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_file.h"
#include "platform/host/letters.h"

namespace dosbin {

namespace {

// sqz a|u|m archive [filespecs]: an existing SQZ archive keeps its members, the new ones
// are added or replace those of the same name (letter case aside).
int Pack(const CommandLine& line, bool move) {
  std::string archive = ArchiveHost(line.words[1], ".SQZ");
  std::vector<std::string> specs(line.words.begin() + 2, line.words.end());
  if (specs.empty()) specs.push_back("*.*");
  std::string error;
  std::vector<PackSet> sets;
  if (!CollectAll(specs, {archive}, &sets, &error)) {
    Say("sqz: " + error);
    return 1;
  }
  std::vector<codecs::Member> added = Flatten(sets);
  NamesForDos(&added);
  if (added.empty()) {
    Say("sqz: nothing to pack");
    return 1;
  }
  std::vector<codecs::Member> members;
  std::string scratch;
  if (Exists(archive)) {
    std::vector<codecs::SqzEntry> entries;
    if (!IsRegularFile(archive) || !codecs::ListSqzArchive(archive, &entries, &error)) {
      Say("sqz: " + line.words[1] + " is not an SQZ archive" + (error.empty() ? "" : ": " + error));
      return 1;
    }
    // The old members come out into a private directory beside the archive.
    scratch = dos::TempPathBeside(archive, ".dir");
    std::string reason;
    std::vector<codecs::Member> old;
    if (!dos::MakeHostDir(scratch, &reason) || !codecs::ExtractSqzArchive(archive, scratch, &old, &error)) {
      dos::RemoveHostTree(scratch);
      Say("sqz: cannot read " + line.words[1] + ": " + (reason.empty() ? error : reason));
      return 1;
    }
    std::map<std::string, bool> replaced;
    for (auto& m : added) replaced[dos::UpperCase(m.name)] = true;
    for (auto& m : old)
      if (!replaced.count(dos::UpperCase(m.name))) members.push_back(m);
  }
  members.insert(members.end(), added.begin(), added.end());
  bool ok = ReadBackBeforePlacing(ArchiveFormat::kSqz, codecs::WriterFor(ArchiveFormat::kSqz))(archive, members, &error);
  if (!scratch.empty()) dos::RemoveHostTree(scratch);
  if (!ok) {
    Say("sqz: cannot write " + line.words[1] + ": " + error);
    return 1;
  }
  if (move) RemovePacked(sets);
  return 0;
}

}  // namespace

// sqz e|x archive [destdir\]; sqz a archive [filespecs] adds, u|m move; sqz l|t archive.
int SqzMain(const CommandLine& line) {
  if (line.words.size() < 2) {
    Say("usage: sqz <command> [switches] archive[.SQZ] [names...]");
    return 1;
  }
  std::string command = dos::UpperCase(line.words[0]);
  if (command == "A") return Pack(line, false);
  // U removes what it packed as M does: the delete pass that follows it in a conversion
  // takes files only, and subdirectories left behind would end up in the next archive.
  if (command == "U" || command == "M") return Pack(line, true);
  const UnpackEngine& engine = UnpackEngineFor("sqz");
  UnpackJob job;
  if (!FindArchive(engine, line.words[1], &job.archive)) return 1;
  if (command == "L" || command == "V" || command == "T") {
    std::vector<codecs::SqzEntry> entries;
    std::string error;
    if (!codecs::ListSqzArchive(job.archive, &entries, &error)) {
      Say("sqz: " + error);
      return 1;
    }
    for (auto& e : entries) Say(e.member.name + "  " + std::to_string(e.originalSize));
    return 0;
  }
  if (command != "E" && command != "X") {
    Say("sqz: command " + line.words[0] + " is not supported here");
    return 1;
  }
  if (!TakeDestination(engine, {line.words.begin() + 2, line.words.end()}, &job)) return 1;
  return UnpackArchive(engine, job);
}

}  // namespace dosbin
