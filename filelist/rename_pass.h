// One rename pass over the board's file list: in every line the first occurrence of an
// archive's old name as a whole name (no file-name character right before or after it)
// becomes its new name.
//
// The list is held in memory for the whole update (read once, written once by
// PatchFileList). Each pass works on the list exactly as the passes before it left it,
// so the result is that of rewriting the file once per conversion-table entry, but a
// pass only touches the lines where its old name can occur: `LinesOf` leads it there.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace morvel {

struct RenameEntry {
  std::string OldName, NewName;
};

// The file list in memory while it is patched, with the index of the old names.
struct ListInMemory {
  std::vector<std::string> Lines;   // without line ends; a line may be of any length
  std::vector<RenameEntry> Entries;  // indexed from 1: Entries[0] is unused

  // Filled by IndexOldNames and kept up to date by the passes.
  std::vector<std::string> FoldedOld;          // OldName with a-z as A-Z, per entry
  std::vector<std::vector<int32_t>> LinesOf;   // per entry: lines where its old name may occur
  size_t LongestName = 0;
  std::vector<char> IsNameLength;              // [length]: some old name has that length
  std::unordered_map<uint64_t, std::vector<int32_t>> EntriesByHash;
  std::vector<uint64_t> HashFilter;            // one bit per hash bucket, to reject quickly
  std::vector<uint64_t> EndFilter;             // the same for an old name's last 1 to 3 characters

  // The percentage of the last progress text shown; -1 before the first.
  int ShownPercent = -1;
};

// Builds the index of Entries' old names over Lines; call before the first pass.
void IndexOldNames(ListInMemory& list);

// The pass of entry `entry` (1 to the number of entries, in order): in each line the first
// whole-name occurrence of its OldName, with a-z matched as A-Z on both sides, becomes
// NewName as stored. Every line counts as read: LinesDone rises by the number of lines, and
// "Work progression ..." is shown on the status row whenever its percentage of
// LinesTotal changes. Ends with the report "<old> remplaced by <new> <n> times".
void RenamePass(ListInMemory& list, int entry, int32_t& LinesDone, int32_t LinesTotal);

// The text of the progress and of the report, as the status row shows them.
std::string ProgressText(int32_t LinesDone, int32_t LinesTotal);
int ProgressPercent(int32_t LinesDone, int32_t LinesTotal);
std::string PassReport(const std::string& OldName, const std::string& NewName,
                       uint16_t Replacements);

}  // namespace morvel
