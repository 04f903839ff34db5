#include "testkit/independent_readers.h"

#include <algorithm>
#include <filesystem>

#include "platform/host/host_file.h"
#include "testkit/built_programs.h"
#include "testkit/dos_stamps.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"

namespace testkit {

namespace fs = std::filesystem;

namespace {

// What a reader printed, both streams.
std::string Printed(const Result& r) { return r.output + r.errors; }

// The file dir/name must hold member's bytes and carry its date.
std::string CheckExtracted(const std::string& reader, const std::string& dir, const ExpectedMember& m) {
  std::string path = dir + "/" + m.storedName;
  time_t mtime = 0;
  if (!dos::GetModificationTime(path, &mtime)) return reader + ": " + m.storedName + " was not extracted";
  if (FileContents(path) != m.data) return reader + ": " + m.storedName + " differs";
  if (mtime != DosToUtc(m.dosDateTime))
    return reader + ": " + m.storedName + " has the wrong date";
  return "";
}

std::vector<std::string> JsonStrings(const std::string& json, const std::string& key) {
  std::vector<std::string> values;
  std::string marker = "\"" + key + "\": \"";
  for (size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1)) {
    size_t start = at + marker.size();
    values.push_back(json.substr(start, json.find('"', start) - start));
  }
  return values;
}

}  // namespace

std::string CheckWithNomarch(const std::string& archive, const std::vector<ExpectedMember>& members,
                             const std::string& scratchDir) {
  Result test = RunProgram({"nomarch", "-t", archive}, "", {}, "", Streams::kApart);
  if (test.exitCode != 0) return "nomarch -t failed: " + Printed(test);
  Result extract = RunProgram({"nomarch", "-U", archive}, scratchDir, {}, "", Streams::kApart);
  if (extract.exitCode != 0) return "nomarch extraction failed: " + Printed(extract);
  for (const ExpectedMember& m : members) {
    std::string problem = CheckExtracted("nomarch", scratchDir, m);
    if (!problem.empty()) return problem;
  }
  if (ListDir(scratchDir).size() != members.size()) return "nomarch: extracted another number of files";
  return "";
}

std::string CheckWithUnar(const std::string& archive, const std::vector<ExpectedMember>& members,
                          const std::string& scratchDir) {
  // One member a run: unar 1.10.1 crashes on the second of two LZW members when the first
  // filled its string table, whoever wrote the archive (ARC 5.21 archives too).
  for (size_t i = 0; i < members.size(); ++i) {
    Result r =
        RunProgram({"unar", "-q", "-o", scratchDir, "-D", "-i", archive, std::to_string(i)}, "", {}, "",
                   Streams::kApart);
    if (r.exitCode != 0) return "unar failed on member " + std::to_string(i) + ": " + Printed(r);
    std::string problem = CheckExtracted("unar", scratchDir, members[i]);
    if (!problem.empty()) return problem;
  }
  if (ListDir(scratchDir).size() != members.size()) return "unar: extracted another number of files";
  return "";
}

std::string CheckWithLsar(const std::string& archive, const std::vector<ExpectedMember>& members) {
  Result r = RunProgram({"lsar", "-j", archive}, "", {}, "", Streams::kApart);
  if (r.exitCode != 0) return "lsar -j failed: " + Printed(r);
  std::vector<std::string> names = JsonStrings(r.output, "XADFileName");
  std::vector<std::string> dates = JsonStrings(r.output, "XADLastModificationDate");
  if (names.size() != members.size() || dates.size() != members.size())
    return "lsar lists " + std::to_string(names.size()) + " members";
  for (size_t i = 0; i < members.size(); ++i) {
    if (names[i] != members[i].storedName) return "lsar: member " + std::to_string(i) + " is " + names[i];
    if (dates[i].rfind(DosStampText(members[i].dosDateTime), 0) != 0)
      return "lsar: " + names[i] + " dated " + dates[i];
  }
  return "";
}

Tree ReadArchive(char kind, const std::string& archive) {
  ScratchDir out;
  std::string dest = out.Path("x");
  fs::create_directories(dest);
  switch (kind) {
    case 'Z': MustRun({"/usr/bin/unzip", "-q", archive, "-d", dest}, out.path); break;
    case 'J': MustRun({"/usr/bin/arj", "x", "-y", archive, dest + "/"}, out.path); break;
    case 'L': MustRun({"/usr/bin/lha", "xq", archive}, dest); break;
    case 'Q': MustRun({Dosbin("sqz"), "e", DosPath(archive)}, dest); break;
    // unar guesses the format, and takes an ARC or PAK archive whose first 512 bytes pass
    // for a tar header for a tar; nomarch reads ARC alone (and every method our writer
    // chooses), stopping at the end mark before PAK's records.
    case 'A':
    case 'K': MustRun({"/usr/bin/nomarch", "-U", archive}, dest); break;
    default: MustRun({"/usr/bin/unar", "-q", "-D", "-o", dest, archive}, out.path); break;
  }
  Tree tree;
  for (auto& entry : fs::recursive_directory_iterator(dest)) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), dest).string();
    std::string data = out.Read("x/" + name);
    // lhasa shows the names of archives made on DOS in lower case.
    if (kind == 'L') std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    tree[name] = data;
  }
  return tree;
}

}  // namespace testkit
