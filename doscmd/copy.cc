#include "doscmd/copy.h"

#include <cstdint>

#include "doscmd/file_names.h"
#include "doscmd/parse.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_file.h"

namespace doscmd {

namespace {

// One file or device that copy reads.
struct Source {
  std::string dos;       // "" for a device
  std::string hostName;  // the host's own spelling of the name
  uint32_t time = 0;
  std::string device;  // "CON" or "NUL" for a device
};

// Where each source goes: into a directory, through a wildcard name, or to one file.
struct Destination {
  enum { kIntoDir, kPattern, kFile } mode = kFile;
  std::string file;  // for kFile
  std::string dir, pattern;
};

// Where copy writes: a device, or a new file that appears whole under the target's name
// once every source is in (a copy killed half way leaves only a dot-named temporary,
// which no directory search lists, so it is never taken for an upload).
struct Sink {
  dos::DosFile* device = nullptr;
  dos::PendingHostFile* file = nullptr;
  int Write(const void* data, size_t size) {
    if (device) return dos::Write(*device, data, size);
    std::string ignored;
    return file->Write(data, size, &ignored) ? 0 : dos::ErrorFromErrno(file->ErrorNumber());
  }
};

// Appends the source to `out`: a file whole, CON up to Ctrl-Z, NUL nothing.
int ReadSource(const Source& source, const Streams& io, Sink& out) {
  if (source.device == "NUL") return 0;
  if (source.device == "CON") {
    dos::DosFile in;
    in.fd = io.in;
    char c;
    size_t got = 0;
    while (dos::Read(in, &c, 1, &got) == 0 && got == 1 && c != '\x1a')
      if (int e = out.Write(&c, 1)) return e;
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
    if ((error = out.Write(buffer.data(), got))) break;
  }
  dos::CloseUnwritten(in);
  return error;
}

// Writes the sources one after the other under a temporary name beside the target, then
// gives the result the target's name: the target is never seen half written.
// `targetHost`: the target resolved already, or "" to resolve it here.
int CopyInto(const std::vector<Source>& sources, const std::string& target, bool keepTime,
             const Streams& io, std::string targetHost = "") {
  std::string device = DeviceName(target);
  if (!device.empty()) {
    dos::DosFile out;
    int error = device == "NUL" ? dos::OpenNul(out, true) : 0;
    if (device == "CON") out.fd = io.out;
    Sink sink{&out, nullptr};
    for (size_t i = 0; i < sources.size() && !error; ++i) error = ReadSource(sources[i], io, sink);
    if (device == "NUL") dos::CloseUnwritten(out);
    return error;
  }
  // The target is resolved once: a new name costs a listing of its directory each time.
  if (targetHost.empty()) targetHost = dos::ResolveHost(target);
  uint8_t attributes = 0;
  if (dos::GetHostAttributes(targetHost, &attributes) == 0 &&
      (attributes & (dos::kAttrReadOnly | dos::kAttrDirectory)))
    return dos::kAccessDenied;
  dos::PendingHostFile out;
  std::string ignored;
  if (!out.Open(targetHost, &ignored)) return dos::ErrorFromErrno(out.ErrorNumber(), true);
  Sink sink{nullptr, &out};
  int error = 0;
  for (size_t i = 0; i < sources.size() && !error; ++i) error = ReadSource(sources[i], io, sink);
  if (error) return error;
  if (keepTime) out.SetModificationTime(dos::HostFromPacked(sources[0].time));
  // The copy that places Morvel's new archive gives it its name as Morvel told it to.
  dos::Placement placement;
  bool aside = false;
  if (dos::PlacementFor(targetHost, &placement) ? !out.CommitPlaced(placement, &aside, &ignored)
                                                : !out.Commit(&ignored))
    return dos::ErrorFromErrno(out.ErrorNumber());
  return error;
}

// The operands with "a+b", "a +b", "a+ b" and "a + b" each joined into one.
std::vector<std::string> JoinedOperands(const std::vector<std::string>& args) {
  std::vector<std::string> merged;
  for (auto& a : Operands(args)) {
    if (!merged.empty() && (a[0] == '+' || merged.back().back() == '+')) merged.back() += a;
    else merged.push_back(a);
  }
  return merged;
}

// The file patterns and devices of "a+b+c", empty parts left out.
std::vector<std::string> SourcePatterns(const std::string& joined) {
  std::vector<std::string> patterns;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t plus = joined.find('+', start);
    if (plus == std::string::npos) plus = joined.size();
    if (plus > start) patterns.push_back(joined.substr(start, plus - start));
    start = plus + 1;
  }
  return patterns;
}

// Every file the patterns match, in order, and the devices they name; `wild` tells whether
// a pattern stood for more than one file. On a pattern that matches nothing, says so.
int ExpandSources(const std::vector<std::string>& patterns, const Streams& io,
                  std::vector<Source>* sources, bool* wild) {
  for (auto& pattern : patterns) {
    std::string device = DeviceName(pattern);
    if (!device.empty()) {
      sources->push_back({"", device, 0, device});
      continue;
    }
    std::vector<Match> matches;
    int error = ExpandSpec(pattern, 0, &matches);
    if (error) {
      Put(io.out, (error == dos::kFileNotFound ? "File not found - " + pattern : ErrorText(error)) +
                      kCrLf);
      Put(io.out, std::string("        0 file(s) copied") + kCrLf);
      return error;
    }
    *wild |= HasWildcard(pattern) || matches.size() > 1;
    for (auto& m : matches) sources->push_back({m.dos, m.hostName, m.entry.time, ""});
  }
  return 0;
}

// `dest` as typed; "" is the current directory.
Destination DestinationOf(const std::string& dest) {
  Destination d;
  d.file = dest;
  if (dest.empty()) {
    d.mode = Destination::kIntoDir;
  } else if (!DeviceName(dest).empty()) {
    d.mode = Destination::kFile;
  } else if (EndsInDirMark(dest)) {
    d.mode = Destination::kIntoDir;
    d.dir = dest;
  } else if (HasWildcard(dest)) {
    d.mode = Destination::kPattern;
    std::string name, ext;
    dos::SplitPath(dest, &d.dir, &name, &ext);
    d.pattern = name + ext;
  } else if (IsDirectory(dest)) {
    d.mode = Destination::kIntoDir;
    d.dir = dest + "\\";
  }
  return d;
}

std::string TargetOf(const Destination& d, const Source& s) {
  std::string name = s.device.empty() ? s.hostName : s.device;
  if (d.mode == Destination::kIntoDir) return d.dir + name;
  if (d.mode == Destination::kPattern) return d.dir + TargetName(name, d.pattern);
  return d.file;
}

// All sources one after the other into the target of the first.
int CopyJoined(const std::vector<Source>& sources, const Destination& destination,
               const Streams& io, int* copied) {
  int error = CopyInto(sources, TargetOf(destination, sources[0]), false, io);
  if (error) {
    Put(io.out, ErrorText(error) + kCrLf);
    return error;
  }
  *copied = 1;
  return 0;
}

// Each source to its own target, a file keeping its time; one that would be copied onto
// itself is left alone.
int CopyEach(const std::vector<Source>& sources, const Destination& destination,
             const Streams& io, int* copied) {
  int result = 0;
  for (auto& source : sources) {
    std::string target = TargetOf(destination, source);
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
      ++*copied;
    }
  }
  return result;
}

}  // namespace

int Copy(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = JoinedOperands(args);
  if (operands.empty()) return Refuse(io, "Required parameter missing");
  if (operands.size() > 2) return Refuse(io, "Too many parameters - " + operands[2]);
  std::vector<std::string> patterns = SourcePatterns(operands[0]);
  std::vector<Source> sources;
  bool wildSource = false;
  if (int error = ExpandSources(patterns, io, &sources, &wildSource)) return error;
  Destination destination = DestinationOf(operands.size() == 2 ? operands[1] : "");
  bool concatenate = patterns.size() > 1 || (destination.mode == Destination::kFile && wildSource);
  int copied = 0;
  int result = concatenate ? CopyJoined(sources, destination, io, &copied)
                           : CopyEach(sources, destination, io, &copied);
  char line[48];
  std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
  Put(io.out, line + std::string(kCrLf));
  return result;
}

}  // namespace doscmd
