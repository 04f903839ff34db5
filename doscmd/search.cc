#include "doscmd/search.h"

#include "doscmd/parse.h"
#include "platform/dos/dos_env.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/program_guard.h"
#include "platform/host/letters.h"

namespace doscmd {

namespace {

bool IsFile(const std::string& dosPath) {
  uint8_t attributes = 0;
  return dos::GetAttributes(dosPath, &attributes) == 0 && !(attributes & dos::kAttrDirectory);
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// NAME.COM, NAME.EXE or NAME.BAT in a DOS directory ("" is the current one).
Program InDosDir(const std::string& dir, const std::string& name, const std::string& ext) {
  std::vector<std::string> exts;
  std::string upperExt = dos::UpperCase(ext);
  if (upperExt.empty()) exts = {".COM", ".EXE", ".BAT"};
  else if (upperExt == ".COM" || upperExt == ".EXE" || upperExt == ".BAT") exts = {ext};
  Program found;
  std::vector<std::string> names;
  for (auto& e : exts) names.push_back(name + e);
  // The three names resolved together: a directory without them is listed once, not thrice.
  std::vector<std::string> hosts = dos::ResolveHostNames(dir, names);
  for (size_t i = 0; i < exts.size(); ++i) {
    const std::string& e = exts[i];
    std::string dosPath = dir + names[i];
    const std::string& host = hosts[i];
    uint8_t attributes = 0;
    if (dos::GetHostAttributes(host, &attributes) != 0 || (attributes & dos::kAttrDirectory)) continue;
    if (!dos::MayRun(host)) continue;
    if (EqualNoCase(e, ".BAT")) {
      found = {Program::kBatch, host, dosPath};
      return found;
    }
    if (dos::IsHostExecutable(host)) {
      found = {Program::kDos, host, ""};
      return found;
    }
  }
  return found;
}

// The installed programs: never the area's, even when the area holds the installation
// (a board that runs one archive from the parent of both).
Program InDosBin(const std::string& name, const std::string& ext) {
  std::string upperExt = dos::UpperCase(ext);
  std::vector<std::string> names;
  if (upperExt.empty()) names = {name, name + ".COM", name + ".EXE", name + ".BAT"};
  else if (upperExt == ".COM" || upperExt == ".EXE") names = {name, name + ext};
  else if (upperExt == ".BAT") names = {name + ext};
  std::string bin = DosBinDir();
  for (auto& n : names) {
    std::string host = dos::FindHostEntry(bin, n);
    if (host.empty()) continue;
    if (EndsWithNoCase(host, ".BAT")) {
      if (IsFile(dos::HostToDos(host))) return {Program::kBatch, host, dos::HostToDos(host)};
    } else if (dos::IsHostExecutable(host)) {
      return {Program::kDos, host, ""};
    }
  }
  return {};
}

Program OnHostPath(const std::string& name, const std::string& ext) {
  std::string upperExt = dos::UpperCase(ext);
  std::string wanted = upperExt == ".COM" || upperExt == ".EXE" ? name : name + ext;
  for (const std::string& dir : dos::HostPathDirs()) {
    if (dir[0] != '/') continue;
    std::string host = dos::FindHostEntry(dir, wanted);
    if (!host.empty() && dos::IsHostExecutable(host) && dos::MayRun(host))
      return {Program::kHost, host, ""};
  }
  return {};
}

// The batch file Morvel wrote for the step at hand, when the word names it: what the
// step's tail runs, whatever else bears its name. It is taken as Morvel spelled it, in the
// current directory: a search for another spelling would read the whole file area.
Program StepBatch(const std::string& name, const std::string& ext) {
  std::string step = dos::StepBatch();
  std::string leaf = step.substr(step.rfind('/') + 1);
  if (step.empty() || !(ext.empty() || EqualNoCase(ext, ".BAT")) || !EqualNoCase(leaf, name + ".BAT"))
    return {};
  std::string cwd = dos::CurrentDir(), here = dos::ResolveHost(cwd);
  std::string host = (here == "/" ? "" : here) + "/" + leaf;
  uint8_t attributes = 0;
  if (!dos::IsStepBatch(host) || dos::GetHostAttributes(host, &attributes) != 0 ||
      (attributes & dos::kAttrDirectory))
    return {};
  return {Program::kBatch, host, cwd + (cwd.back() == '\\' ? "" : "\\") + leaf};
}

}  // namespace

std::string DosBinDir() { return dos::ExecutableDir() + "/dosbin"; }

Program FindProgram(const std::string& word) {
  if (word.empty() || HasWildcard(word) || word.find('/') != std::string::npos) return {};
  std::string dir, name, ext;
  dos::SplitPath(word, &dir, &name, &ext);
  if (name.empty()) return {};
  if (!dir.empty()) {
    Program found = InDosDir(dir, name, ext);
    if (found.kind != Program::kNone) return found;
    std::string host = dos::ResolveHost(word);
    if (IsFile(word) && dos::IsHostExecutable(host) && dos::MayRun(host))
      return {Program::kHost, host, ""};
    return {};
  }
  // The installed programs and the host's come before the current directory: during a
  // conversion that directory is the file area or an unpacked upload, and an uploaded
  // PKUNZIP.BAT, SCAN.BAT or TOUCH.BAT must never run in their place.
  Program found = StepBatch(name, ext);
  if (found.kind == Program::kNone) found = InDosBin(name, ext);
  if (found.kind == Program::kNone) found = OnHostPath(name, ext);
  if (found.kind == Program::kNone) found = InDosDir("", name, ext);
  return found;
}

std::vector<std::string> HostArguments(const std::vector<std::string>& dosArgs) {
  std::vector<std::string> args;
  for (const std::string& arg : dosArgs) {
    if (!IsDosPathArg(arg)) {
      args.push_back(arg);
      continue;
    }
    std::string dir, name, ext;
    dos::SplitPath(arg, &dir, &name, &ext);
    size_t before = args.size();
    if (HasWildcard(name + ext) && !HasWildcard(dir)) {
      dos::SearchRec search;
      for (int e = dos::FindFirst(arg, 0, search); e == 0; e = dos::FindNext(search))
        args.push_back(dos::ResolveHost(dir + search.entry.name));
    }
    if (args.size() == before) args.push_back(dos::ResolveHost(arg));
  }
  return args;
}

}  // namespace doscmd
