// The copy command: files, devices and wildcards, to a file or into a directory.
#include <algorithm>
#include <cstdio>
#include <random>

#include "doscmd/file_names.h"
#include "doscmd/interpreter.h"
#include "doscmd/parse.h"
#include "platform/dos_error.h"
#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace doscmd {

namespace {

// A unique name in the directory of `target` for the copy in progress. Its leading dot
// makes it no 8.3 name: a copy killed half way leaves a file that no directory search
// lists, so it is never taken for an upload. It is made beside `targetHost` (the target
// resolved) exactly as written: since no DOS search sees it, no listing of the directory
// looks for it in another case.
int CreateTemporary(const std::string& target, const std::string& targetHost, dos::DosFile& file,
                    std::string* temp, std::string* tempHost) {
  static std::mt19937 random{std::random_device{}()};
  int error = dos::kAccessDenied;
  std::string hostDir = targetHost.substr(0, targetHost.rfind('/') + 1);
  for (int attempt = 0; attempt < 50 && error == dos::kAccessDenied; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, ".~DC%05X.TMP", static_cast<unsigned>(random() & 0xFFFFF));
    *temp = Directory(target) + name;
    *tempHost = hostDir + name;
    error = dos::CreateNewHost(file, *tempHost);
  }
  return error;
}

}  // namespace

int Interpreter::ReadSource(const Source& source, const Streams& io, dos::DosFile& out) {
  if (source.device == "NUL") return 0;
  if (source.device == "CON") {
    dos::DosFile in;
    in.fd = io.in;
    char c;
    size_t got = 0;
    while (dos::Read(in, &c, 1, &got) == 0 && got == 1 && c != '\x1a')
      if (int e = dos::Write(out, &c, 1)) return e;
    return 0;
  }
  dos::DosFile in;
  if (int e = dos::OpenRead(in, source.dos)) return e;
  std::string buffer(65536, '\0');
  int error = 0;
  for (;;) {
    size_t got = 0;
    error = dos::Read(in, buffer.data(), buffer.size(), &got);
    if (error || got == 0) break;
    if ((error = dos::Write(out, buffer.data(), got))) break;
  }
  dos::Close(in);
  return error;
}

// Writes the sources one after the other under a temporary name beside the target, then
// gives the result the target's name: the target is never seen half written.
int Interpreter::CopyInto(const std::vector<Source>& sources, const std::string& target,
                          bool keepTime, const Streams& io, std::string targetHost) {
  std::string device = DeviceName(target);
  if (!device.empty()) {
    dos::DosFile out;
    int error = device == "NUL" ? dos::OpenNul(out, true) : 0;
    if (device == "CON") out.fd = io.out;
    for (size_t i = 0; i < sources.size() && !error; ++i) error = ReadSource(sources[i], io, out);
    if (device == "NUL") dos::Close(out);
    return error;
  }
  // The target is resolved once: a new name costs a listing of its directory each time.
  if (targetHost.empty()) targetHost = dos::ResolveHost(target);
  uint8_t attributes = 0;
  if (dos::GetHostAttributes(targetHost, &attributes) == 0 &&
      (attributes & (dos::kAttrReadOnly | dos::kAttrDirectory)))
    return dos::kAccessDenied;
  dos::DosFile out;
  std::string temp, tempHost;
  if (int e = CreateTemporary(target, targetHost, out, &temp, &tempHost)) return e;
  int error = 0;
  for (size_t i = 0; i < sources.size() && !error; ++i) error = ReadSource(sources[i], io, out);
  int closed = dos::Close(out);
  if (!error) error = closed;
  if (!error && keepTime) error = dos::SetFileTime(temp, sources[0].time);
  if (!error) error = dos::RenameHost(tempHost, targetHost);
  if (error) dos::Erase(temp);
  return error;
}

int Interpreter::Copy(const std::vector<std::string>& args, const Streams& io) {
  // "a+b", "a +b", "a+ b" and "a + b" all join their sources.
  std::vector<std::string> merged;
  for (auto& a : Operands(args)) {
    if (!merged.empty() && (a[0] == '+' || merged.back().back() == '+')) merged.back() += a;
    else merged.push_back(a);
  }
  if (merged.empty()) {
    Say("Required parameter missing");
    return dos::kInvalidFunction;
  }
  if (merged.size() > 2) {
    Say("Too many parameters - " + merged[2]);
    return dos::kInvalidFunction;
  }
  std::vector<std::string> specs;
  size_t start = 0;
  const std::string& joined = merged[0];
  while (start <= joined.size()) {
    size_t plus = joined.find('+', start);
    if (plus == std::string::npos) plus = joined.size();
    if (plus > start) specs.push_back(joined.substr(start, plus - start));
    start = plus + 1;
  }
  std::string dest = merged.size() == 2 ? merged[1] : "";
  bool wildSource = false;
  std::vector<Source> sources;
  for (auto& fileSpec : specs) {
    std::string device = DeviceName(fileSpec);
    if (!device.empty()) {
      sources.push_back({"", device, 0, device});
      continue;
    }
    std::vector<Match> matches;
    int error = ExpandSpec(fileSpec, 0, &matches);
    if (error) {
      Put(io.out, (error == dos::kFileNotFound ? "File not found - " + fileSpec : ErrorText(error)) +
                      kCrLf);
      Put(io.out, std::string("        0 file(s) copied") + kCrLf);
      return error;
    }
    wildSource |= HasWildcard(fileSpec) || matches.size() > 1;
    for (auto& m : matches) sources.push_back({m.dos, m.hostName, m.entry.time, ""});
  }
  // Where each source goes: into a directory, through a wildcard name, or to one file.
  enum { kIntoDir, kPattern, kFile } mode = kFile;
  std::string dir, pattern;
  if (dest.empty()) {
    mode = kIntoDir;
  } else if (!DeviceName(dest).empty()) {
    mode = kFile;
  } else if (EndsInDirMark(dest)) {
    mode = kIntoDir;
    dir = dest;
  } else if (HasWildcard(dest)) {
    mode = kPattern;
    std::string name, ext;
    dos::SplitPath(dest, &dir, &name, &ext);
    pattern = name + ext;
  } else if (IsDirectory(dest)) {
    mode = kIntoDir;
    dir = dest + "\\";
  }
  auto targetOf = [&](const Source& s) {
    std::string name = s.device.empty() ? s.hostName : s.device;
    if (mode == kIntoDir) return dir + name;
    if (mode == kPattern) return dir + TargetName(name, pattern);
    return dest;
  };
  bool concatenate = specs.size() > 1 || (mode == kFile && wildSource);
  int copied = 0, result = 0;
  if (concatenate) {
    int error = CopyInto(sources, targetOf(sources[0]), false, io);
    if (error) {
      Put(io.out, ErrorText(error) + kCrLf);
      result = error;
    } else {
      copied = 1;
    }
  } else {
    for (auto& source : sources) {
      std::string target = targetOf(source);
      std::string targetHost;
      if (source.device.empty() && DeviceName(target).empty()) {
        targetHost = dos::ResolveHost(target);
        if (targetHost == dos::ResolveHost(source.dos)) {
          Put(io.out, std::string("File cannot be copied onto itself") + kCrLf);
          result = dos::kAccessDenied;
          continue;
        }
      }
      int error = CopyInto({source}, target, source.device.empty(), io, targetHost);
      if (error) {
        Put(io.out, ErrorText(error) + " - " + target + kCrLf);
        result = error;
      } else {
        ++copied;
      }
    }
  }
  char line[48];
  std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
  Put(io.out, line + std::string(kCrLf));
  return result;
}

}  // namespace doscmd
