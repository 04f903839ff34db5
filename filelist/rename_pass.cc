#include "filelist/rename_pass.h"

#include <algorithm>
#include <cmath>

#include "report/screen_layout.h"
#include "run/helpers.h"

// How a pass finds its lines.
//
// Rewriting the whole list once per entry costs lines x entries line searches (25 million
// for a board of 20,000 lines after a run of 1,250 archives). Instead every entry keeps
// the lines where its old name may occur, LinesOf[entry], and its pass visits only those.
// Every other line of the pass is left as it is, which is what the pass would have done
// to it. The lists are right when the pass of entry k begins, by induction:
// - IndexOldNames records, for every line, every entry whose (folded) old name occurs in it.
// - The pass of entry k changes a line only inside the new name it puts in. An occurrence
//   of a later entry's old name in the changed line either lies wholly outside the new
//   name, where the line is as it was (so the line is already recorded for that entry),
//   or overlaps the new name (or, for an empty new name, spans the join): FindOldNames
//   looks at exactly those stretches and records the line for every entry after k.
// A recorded line whose occurrence a pass in between has removed is simply found without
// the name by the later pass. Lines are independent of each other, so visiting only the
// recorded lines, in line order, gives the list and the counts of the full rewrite.
//
// Old names are found by a hash of their folded text: for each distinct length of an old
// name, a rolling hash slides over the line, a bit filter rejects almost every position,
// and the text is compared before a line is recorded.
//
// Lines longer than 254 characters are kept whole: the old name is looked for in the whole
// line and everything around the replacement is written out as read. No line is cut.

namespace morvel {

namespace {

constexpr uint64_t kHashBase = 0x100000001B3ull;
constexpr int kFilterBits = 18;

unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

std::string Folded(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Fold(c));
  return out;
}

uint64_t FilterSlot(uint64_t hash) {
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash >> (64 - kFilterBits);
}

bool InFilter(const ListInMemory& list, uint64_t hash) {
  uint64_t slot = FilterSlot(hash);
  return (list.HashFilter[slot >> 6] >> (slot & 63)) & 1;
}

bool SameFolded(const std::string& line, size_t at, const std::string& folded) {
  for (size_t t = 0; t < folded.size(); ++t)
    if (Fold(line[at + t]) != static_cast<unsigned char>(folded[t])) return false;
  return true;
}

// Records line `lineIndex` for every entry after `after` whose old name occurs in a stretch
// of the line that overlaps [from, to); when from == to, in a stretch that spans the join
// between the characters before and after `from`.
void FindOldNames(ListInMemory& list, int32_t lineIndex, size_t from, size_t to, int after) {
  const std::string& line = list.Lines[lineIndex];
  const size_t n = line.size();
  for (size_t length : list.NameLengths) {
    if (length > n) break;  // the lengths rise
    size_t first = from + 1 >= length ? from + 1 - length : 0;
    size_t end = std::min(to, n - length + 1);  // one past the last start
    if (first >= end) continue;
    uint64_t power = 1;  // kHashBase to the power length - 1
    for (size_t t = 1; t < length; ++t) power *= kHashBase;
    uint64_t hash = 0;
    for (size_t t = 0; t < length; ++t) hash = hash * kHashBase + Fold(line[first + t]);
    for (size_t i = first;; ++i) {
      if (InFilter(list, hash)) {
        auto found = list.EntriesByHash.find(hash);
        if (found != list.EntriesByHash.end()) {
          for (uint16_t entry : found->second) {
            if (entry <= after || list.FoldedOld[entry].size() != length) continue;
            if (!SameFolded(line, i, list.FoldedOld[entry])) continue;
            std::vector<int32_t>& lines = list.LinesOf[entry];
            if (lines.empty() || lines.back() != lineIndex) lines.push_back(lineIndex);
          }
        }
      }
      if (i + 1 >= end) break;
      hash = (hash - Fold(line[i]) * power) * kHashBase + Fold(line[i + length]);
    }
  }
}

// Brings LinesDone up to `upTo`, showing the progress text at each line where the
// percentage changes from the one shown last (the percentage never falls as LinesDone
// rises, so the next change is found by halving).
void AdvanceProgress(ListInMemory& list, int32_t& LinesDone, int64_t upTo, int32_t LinesTotal) {
  if (upTo <= LinesDone) return;
  if (LinesTotal <= 0) {
    LinesDone = static_cast<int32_t>(upTo);
    return;
  }
  while (LinesDone < upTo) {
    int32_t last = static_cast<int32_t>(upTo);
    if (ProgressPercent(last, LinesTotal) == list.ShownPercent) {
      LinesDone = last;
      return;
    }
    int32_t low = LinesDone + 1, high = last;
    while (low < high) {
      int32_t middle = low + (high - low) / 2;
      if (ProgressPercent(middle, LinesTotal) != list.ShownPercent)
        high = middle;
      else
        low = middle + 1;
    }
    LinesDone = low;
    list.ShownPercent = ProgressPercent(low, LinesTotal);
    StatusLine(ProgressText(low, LinesTotal));
  }
}

}  // namespace

int ProgressPercent(int32_t LinesDone, int32_t LinesTotal) {
  return static_cast<int>(
      std::lround(static_cast<double>(LinesDone) / static_cast<double>(LinesTotal) * 100.0));
}

std::string ProgressText(int32_t LinesDone, int32_t LinesTotal) {
  return "Work progression " + RightAligned(ProgressPercent(LinesDone, LinesTotal), 3) + "%   ";
}

std::string PassReport(const std::string& OldName, const std::string& NewName,
                       uint16_t Replacements) {
  return OldName + " remplaced by " + NewName + " " + RightAligned(Replacements, 3) + " times";
}

void IndexOldNames(ListInMemory& list) {
  const size_t count = list.Entries.size();
  list.FoldedOld.assign(count, std::string());
  list.LinesOf.assign(count, {});
  list.NameLengths.clear();
  list.EntriesByHash.clear();
  list.HashFilter.assign((size_t{1} << kFilterBits) / 64, 0);
  for (size_t entry = 1; entry < count; ++entry) {
    std::string folded = Folded(list.Entries[entry].OldName);
    list.FoldedOld[entry] = folded;
    if (folded.empty()) continue;  // an empty name occurs nowhere
    uint64_t hash = 0;
    for (char c : folded) hash = hash * kHashBase + static_cast<unsigned char>(c);
    list.EntriesByHash[hash].push_back(static_cast<uint16_t>(entry));
    uint64_t slot = FilterSlot(hash);
    list.HashFilter[slot >> 6] |= uint64_t{1} << (slot & 63);
    list.NameLengths.push_back(folded.size());
  }
  std::sort(list.NameLengths.begin(), list.NameLengths.end());
  list.NameLengths.erase(std::unique(list.NameLengths.begin(), list.NameLengths.end()),
                         list.NameLengths.end());
  for (size_t line = 0; line < list.Lines.size(); ++line)
    FindOldNames(list, static_cast<int32_t>(line), 0, list.Lines[line].size(), 0);
}

void RenamePass(ListInMemory& list, int entry, int32_t& LinesDone, int32_t LinesTotal) {
  const RenameEntry& names = list.Entries[entry];
  const std::string& oldFolded = list.FoldedOld[entry];
  uint16_t Replacements = 0;
  std::vector<int32_t> candidates = std::move(list.LinesOf[entry]);
  list.LinesOf[entry] = {};
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  const int64_t start = LinesDone;
  std::string folded;
  for (int32_t lineIndex : candidates) {
    AdvanceProgress(list, LinesDone, start + lineIndex + 1, LinesTotal);
    if (oldFolded.empty()) continue;
    std::string& line = list.Lines[lineIndex];
    folded = Folded(line);
    size_t at = folded.find(oldFolded);
    if (at == std::string::npos) continue;  // an earlier pass took it away
    line.replace(at, oldFolded.size(), names.NewName);
    ++Replacements;
    FindOldNames(list, lineIndex, at, at + names.NewName.size(), entry);
  }
  AdvanceProgress(list, LinesDone, start + static_cast<int64_t>(list.Lines.size()), LinesTotal);
  StatusLine(PassReport(names.OldName, names.NewName, Replacements));
}

}  // namespace morvel
