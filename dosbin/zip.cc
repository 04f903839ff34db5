// PKZIP and PKUNZIP over Info-ZIP zip and unzip.
#include <fstream>
#include <iostream>
#include <iterator>

#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_set.h"
#include "dosbin/programs.h"
#include "dosbin/unpack.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_file.h"

namespace dosbin {

namespace {

// zip reads a leading '-' as a switch: such names go as "./-name".
std::string ZipName(const std::string& name) { return name[0] == '-' ? "./" + name : name; }

// The comment on standard input, into `path` with bare line feeds: zip ends every line it
// reads with CR LF itself, so a DOS text's CR LF would be stored as CR CR LF.
bool WriteComment(const std::string& path) {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << plain;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

// pkzip [-a|-m|-u|-f] [-z] archive[.ZIP] [filespec...]
int PkzipMain(const CommandLine& line) {
  if (line.words.empty()) {
    Say("usage: pkzip [-a|-m|-u|-f] [-z] archive[.ZIP] [filespec...]");
    return 1;
  }
  bool move = line.Has("-m") || line.Has("/m");
  bool comment = line.Has("-z") || line.Has("/z");
  std::string archive = ArchiveHost(line.words[0], ".ZIP");
  std::vector<std::string> specs(line.words.begin() + 1, line.words.end());
  if (specs.empty() && !comment) {
    Say("pkzip: nothing to do: no file named");
    return 1;
  }
  if (Exists(archive) && !IsRegularFile(archive)) {
    Say("pkzip: " + line.words[0] + " is not a file");
    return 1;
  }
  if (specs.empty() && !Exists(archive)) {
    Say("pkzip: no such archive: " + line.words[0]);
    return 1;
  }
  std::string temp = dos::TempPathBeside(archive, ".zip");
  std::string error;
  std::vector<PackSet> sets;
  bool inner = false;
  if (!CollectForArchive(specs, archive, temp, move, &sets, &inner, &error)) {
    Say("pkzip: " + error);
    return 1;
  }
  if (!specs.empty() && Flatten(sets).empty()) {
    Say("pkzip: nothing to pack");
    return 1;
  }
  std::string reason;
  if (Exists(archive) && !inner && !dos::CopyHostFile(archive, temp, &reason)) {
    Say("pkzip: cannot copy " + archive + ": " + reason);
    return 1;
  }
  auto fail = [&](const std::string& why) {
    RemoveQuietly(temp);
    Say("pkzip: " + why);
    return 1;
  };
  for (auto& set : sets) {
    if (set.members.empty()) continue;
    std::vector<std::string> args{"-nw", temp};
    for (auto& m : set.members) args.push_back(ZipName(m.name));
    int rc = RunProgram("zip", args, set.base);
    if (rc != 0) return fail("zip failed (exit " + std::to_string(rc) + ")");
  }
  if (comment) {
    std::string commentFile = dos::TempPathBeside(archive, ".cmt");
    if (!WriteComment(commentFile)) {
      RemoveQuietly(commentFile);
      return fail("cannot write the comment beside " + archive);
    }
    int rc = RunProgram("zip", {"-z", temp}, CurrentHostDir(), commentFile);
    RemoveQuietly(commentFile);
    if (rc != 0) return fail("zip could not set the comment (exit " + std::to_string(rc) + ")");
  }
  if (inner) {
    // The archive of this name inside what was packed is a member: it goes with the
    // others, and only then does the new archive take the name.
    if (PlaceOverMember(sets, temp, archive, &error)) return 0;
    Say("pkzip: " + error);
    return 1;
  }
  if (!dos::RenameOnto(temp, archive, &error)) return fail(error);
  if (move) RemovePacked(sets);
  return 0;
}

// pkunzip [-o] [-d] [-v|-t] archive[.ZIP] [destdir\] [member...]
int PkunzipMain(const CommandLine& line) {
  if (line.words.empty()) return UnpackMain(UnpackEngineFor("pkunzip"), line.words, 0);  // its usage
  const UnpackEngine& engine = UnpackEngineFor("pkunzip");
  UnpackJob job;
  if (!FindArchive(engine, line.words[0], &job.archive)) return 1;
  if (!TakeDestination(engine, {line.words.begin() + 1, line.words.end()}, &job)) return 1;
  auto listOrTest = [&](const std::string& how) {
    std::vector<std::string> args{how, job.archive};
    args.insert(args.end(), job.members.begin(), job.members.end());
    return RunProgram("unzip", args, CurrentHostDir()) == 0 ? 0 : 1;
  };
  if (line.Has("-v") || line.Has("/v")) return listOrTest("-v");
  if (line.Has("-t") || line.Has("/t")) return listOrTest("-t");
  return UnpackArchive(engine, job);
}

}  // namespace dosbin
