#include "codecs/arc/independent_readers.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "codecs/arc/test_support.h"

namespace codecs {

namespace {

time_t UtcSeconds(uint32_t dos) {
  struct tm t = {};
  t.tm_year = static_cast<int>(dos >> 25) + 80;
  t.tm_mon = static_cast<int>(dos >> 21 & 15) - 1;
  t.tm_mday = static_cast<int>(dos >> 16 & 31);
  t.tm_hour = static_cast<int>(dos >> 11 & 31);
  t.tm_min = static_cast<int>(dos >> 5 & 63);
  t.tm_sec = static_cast<int>(dos & 31) * 2;
  return timegm(&t);
}

std::string DateText(uint32_t dos) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", (dos >> 25) + 1980, dos >> 21 & 15,
                dos >> 16 & 31, dos >> 11 & 31, dos >> 5 & 63, (dos & 31) * 2);
  return text;
}

// The file dir/name must hold member's bytes and carry its date.
std::string CheckExtracted(const std::string& reader, const std::string& dir, const ExpectedMember& m) {
  std::string path = dir + "/" + m.storedName;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return reader + ": " + m.storedName + " was not extracted";
  if (ReadFileOrEmpty(path) != m.data) return reader + ": " + m.storedName + " differs";
  if (st.st_mtime != UtcSeconds(m.dosDateTime))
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

uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

std::string CheckWithNomarch(const std::string& archive, const std::vector<ExpectedMember>& members,
                             const std::string& scratchDir) {
  ProgramResult test = RunProgram({"nomarch", "-t", archive});
  if (test.exitCode != 0) return "nomarch -t failed: " + test.output;
  ProgramResult extract = RunProgram({"nomarch", "-U", archive}, scratchDir);
  if (extract.exitCode != 0) return "nomarch extraction failed: " + extract.output;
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
    if (r.exitCode != 0) return "unar failed on member " + std::to_string(i) + ": " + r.output;
    std::string problem = CheckExtracted("unar", scratchDir, members[i]);
    if (!problem.empty()) return problem;
  }
  if (ListDir(scratchDir).size() != members.size()) return "unar: extracted another number of files";
  return "";
}

std::string CheckWithLsar(const std::string& archive, const std::vector<ExpectedMember>& members) {
  ProgramResult r = RunProgram({"lsar", "-j", archive});
  if (r.exitCode != 0) return "lsar -j failed: " + r.output;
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
