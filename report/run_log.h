// The run log "MORVEL.log" in the archive directory: the summary of a run and the dated
// problem entries.
#pragma once
#include <string>

namespace morvel {

void RunReport();
// Appends a dated problem entry, sets SoundOn and plays the sweep.
void ProblemLog(const std::string& text);
// Appends one line that is no problem: no date, no sweep.
void NoteLog(const std::string& text);

// "d/m/yyyy" without padding, and " h: m: s" with blank-padded fields.
std::string FormatDate(int day, int month, int year);
std::string FormatTime(int hour, int minute, int second);

}  // namespace morvel
