#include "codecs/arc/independent_readers.h"


#include <cstdio>
#include <ctime>

#include "codecs/member.h"
#include "codecs/test_support.h"
#include "platform/host_file.h"

namespace codecs {

namespace {

using testing::FileContents;
using testing::ListDir;
using testing::ProgramResult;
using testing::RunProgram;

time_t UtcSeconds(uint32_t dos) {
  std::tm t = DosFields(dos);
  return timegm(&t);
}

std::string DateText(uint32_t dos) {
  const std::tm t = DosFields(dos);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// What a reader printed, both streams.
std::string Printed(const ProgramResult& r) { return r.output + r.errors; }

// The file dir/name must hold member's bytes and carry its date.
std::string CheckExtracted(const std::string& reader, const std::string& dir, const ExpectedMember& m) {
  std::string path = dir + "/" + m.storedName;
  time_t mtime = 0;
  if (!dos::GetModificationTime(path, &mtime)) return reader + ": " + m.storedName + " was not extracted";
  if (FileContents(path) != m.data) return reader + ": " + m.storedName + " differs";
  if (mtime != UtcSeconds(m.dosDateTime))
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
  ProgramResult test = RunProgram({"nomarch", "-t", archive});
  if (test.exitCode != 0) return "nomarch -t failed: " + Printed(test);
  ProgramResult extract = RunProgram({"nomarch", "-U", archive}, scratchDir);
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
    ProgramResult r =
        RunProgram({"unar", "-q", "-o", scratchDir, "-D", "-i", archive, std::to_string(i)});
    if (r.exitCode != 0) return "unar failed on member " + std::to_string(i) + ": " + Printed(r);
    std::string problem = CheckExtracted("unar", scratchDir, members[i]);
    if (!problem.empty()) return problem;
  }
  if (ListDir(scratchDir).size() != members.size()) return "unar: extracted another number of files";
  return "";
}

std::string CheckWithLsar(const std::string& archive, const std::vector<ExpectedMember>& members) {
  ProgramResult r = RunProgram({"lsar", "-j", archive});
  if (r.exitCode != 0) return "lsar -j failed: " + Printed(r);
  std::vector<std::string> names = JsonStrings(r.output, "XADFileName");
  std::vector<std::string> dates = JsonStrings(r.output, "XADLastModificationDate");
  if (names.size() != members.size() || dates.size() != members.size())
    return "lsar lists " + std::to_string(names.size()) + " members";
  for (size_t i = 0; i < members.size(); ++i) {
    if (names[i] != members[i].storedName) return "lsar: member " + std::to_string(i) + " is " + names[i];
    if (dates[i].rfind(DateText(members[i].dosDateTime), 0) != 0)
      return "lsar: " + names[i] + " dated " + dates[i];
  }
  return "";
}

}  // namespace codecs
