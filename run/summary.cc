#include "run/summary.h"

#include <cstdio>
#include <algorithm>
#include <map>

#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/cp437.h"
#include "platform/console/screen.h"
#include "platform/host/host_entry.h"
#include "platform/host/host_file.h"

namespace morvel {

namespace {

// A JSON string of a UTF-8 text.
std::string Escaped(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A JSON string of a code-page text.
std::string Quoted(const std::string& text) { return Escaped(cp437::ToUtf8(text)); }

// Whether each lead byte of `text` is followed by the continuation bytes it announces.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A host path as the host spells it (UTF-8); one that is not UTF-8 is read as the code page,
// so that the summary stays JSON.
std::string QuotedHost(const std::string& path) { return IsUtf8(path) ? Escaped(path) : Quoted(path); }

std::string KindName(char kind) {
  std::string ext = KindExtension(kind);
  return ext.empty() ? "null" : Quoted(ext);
}

std::string IsoTime(time_t t) {
  char text[40];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&t));
  return Quoted(text);
}

std::string Field(const std::string& name, const std::string& value) {
  return Quoted(name) + ": " + value;
}

std::string Number(long long n) { return std::to_string(n); }

std::string RecordJson(const ArchiveRecord& r) {
  std::string out = "{" + Field("name", Quoted(r.Name)) + ", " + Field("kind", KindName(r.Kind)) +
                    ", " + Field("outcome", Quoted(r.Converted ? "converted" : "kept"));
  if (r.Converted)
    out += ", " + Field("new_name", Quoted(r.NewName)) + ", " + Field("bytes_after", Number(r.NewSize));
  else
    out += ", " + Field("reason", Quoted(r.Kept));
  out += ", " + Field("bytes_before", Number(r.OldSize)) + ", " +
         Field("scanned", r.NotScanned ? "false" : "true") + ", " +
         Field("virus", r.Virus ? "true" : "false");
  if (!r.Problem.empty()) out += ", " + Field("problem", Quoted(r.Problem));
  return out + "}";
}

// One object per virus the scanner named ("MEMBER: NAME FOUND"), or one without names when
// it named none (a scanner of the operator's own).
std::string VirusesJson(const ArchiveRecord& r, int* count) {
  std::string out;
  const std::string found = " FOUND";
  for (const std::string& note : r.VirusNotes) {
    size_t end = note.size() - std::min(note.size(), found.size());
    size_t colon = note.rfind(": ", end);
    if (note.compare(end, found.size(), found) != 0 || colon == std::string::npos) continue;
    ++*count;
    out += std::string(out.empty() ? "" : ", ") + "{" + Field("archive", Quoted(r.Name)) + ", " +
           Field("member", Quoted(note.substr(0, colon))) + ", " +
           Field("name", Quoted(note.substr(colon + 2, end - colon - 2))) + "}";
  }
  if (!out.empty()) return out;
  ++*count;
  return "{" + Field("archive", Quoted(r.Name)) + ", " + Field("member", "null") + ", " + Field("name", "null") + "}";
}

}  // namespace

SummaryStart StartSummary(const std::string& path) {
  SummaryStart start;
  start.time = time(nullptr);
  start.area = dos::AbsoluteHostPath("");
  start.path = path.empty() || path[0] == '/' ? path : start.area + "/" + path;
  return start;
}

std::string SummaryJson(const SummaryStart& start, time_t end, int exitCode) {
  CloseRecord();
  int converted = 0, kept = 0, virusCount = 0;
  long long before = 0, after = 0;
  std::map<std::string, int> why;
  std::string viruses, archives;
  for (const ArchiveRecord& r : Records) {
    if (r.Converted) {
      ++converted;
      before += r.OldSize;
      after += r.NewSize;
    } else {
      ++kept;
      ++why[r.Kept];
    }
    if (r.Virus) viruses += std::string(viruses.empty() ? "" : ", ") + VirusesJson(r, &virusCount);
    archives += std::string(archives.empty() ? "\n    " : ",\n    ") + RecordJson(r);
  }
  std::string keptWhy;
  for (const auto& [reason, count] : why)
    keptWhy += std::string(keptWhy.empty() ? "" : ", ") + Field(reason, Number(count));
  return "{\n  " + Field("program", Quoted("morvel")) + ",\n  " +
         Field("version", Quoted(ProgramVersionText())) + ",\n  " + Field("start", IsoTime(start.time)) +
         ",\n  " + Field("end", IsoTime(end)) + ",\n  " + Field("area", QuotedHost(start.area)) +
         ",\n  " + Field("target", KindName(S.TargetKind)) + ",\n  " +
         Field("exit_code", Number(exitCode)) + ",\n  " +
         Field("counts", "{" + Field("archives", Number(converted + kept)) + ", " +
                             Field("converted", Number(converted)) + ", " +
                             Field("kept", Number(kept)) + ", " +
                             Field("kept_why", "{" + keptWhy + "}") + ", " +
                             Field("not_scanned", Number(S.UnscannedCount)) + ", " +
                             Field("viruses", Number(virusCount)) +
                             "}") +
         ",\n  " + Field("viruses", "[" + viruses + "]") + ",\n  " +
         Field("bytes_before", Number(before)) + ",\n  " + Field("bytes_after", Number(after)) +
         ",\n  " + Field("archives", "[" + archives + (archives.empty() ? "]" : "\n  ]")) + "\n}\n";
}

void WriteSummary(const SummaryStart& start, int exitCode) {
  std::string error;
  if (!dos::WriteHostFileWhole(start.path, SummaryJson(start, time(nullptr), exitCode), &error))
    screen::ErrorLine("Morvel: the summary " + start.path + " could not be written: " + error);
}

}  // namespace morvel
