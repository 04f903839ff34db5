// The run's summary for scripts: one JSON object written whole, when the run has ended.
#pragma once
#include <ctime>
#include <string>

namespace morvel {

struct SummaryStart {
  time_t time = 0;
  std::string area;  // the host directory the run starts in
  std::string path;  // where the summary goes, made absolute before the run moves about
};

SummaryStart StartSummary(const std::string& path);
// Writes the summary of the run that ended with `exitCode`; a summary that cannot be
// written is said on standard error.
void WriteSummary(const SummaryStart& start, int exitCode);
// The summary's text.
std::string SummaryJson(const SummaryStart& start, time_t end, int exitCode);

}  // namespace morvel
