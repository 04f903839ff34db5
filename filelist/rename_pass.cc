#include "filelist/rename_pass.h"

#include <algorithm>
#include <cmath>

#include "ground/helpers.h"
#include "platform/dos/dos_path.h"
#include "report/screen_layout.h"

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
// The index records every occurrence of an old name, whole or not, and the pass takes the
// first whole one: an occurrence that an earlier pass made whole, by changing a character
// beside it, was recorded already.
//
// Old names are found by their folded text: a bit filter of the last characters of the
// old names rejects almost every position of a line, at the others a hash of each name
// length ending there is looked up, and the text is compared before a line is recorded.
//
// Lines longer than 254 characters are kept whole: the old name is looked for in the whole
// line and everything around the replacement is written out as read. No line is cut.

namespace morvel {

namespace {

constexpr uint64_t kHashBase = 0x100000001B3ull;
constexpr int kFilterBits = 18;
constexpr int kEndFilterBits = 16;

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

bool SameFolded(const std::string& line, size_t at, const std::string& folded) {
  for (size_t t = 0; t < folded.size(); ++t)
    if (Fold(line[at + t]) != static_cast<unsigned char>(folded[t])) return false;
  return true;
}

// The bucket of EndFilter for the last `count` (1 to 3) folded characters before `end`.
uint64_t EndSlot(const unsigned char* end, size_t count) {
  uint32_t key = static_cast<uint32_t>(count) << 24;
  for (size_t t = count; t > 0; --t)
    key |= static_cast<uint32_t>(Fold(*(end - t))) << (8 * (t - 1));
  return (key * 0x9E3779B1u) >> (32 - kEndFilterBits);
}

// The occurrence at `at` stands alone: no file-name character joins it on either side, so
// "N.ZIP" is not taken out of "BROKEN.ZIP".
bool WholeName(const std::string& line, size_t at, size_t size) {
  bool before = at > 0 && dos::IsNameCharacter(static_cast<unsigned char>(line[at - 1]));
  bool after = at + size < line.size() &&
               dos::IsNameCharacter(static_cast<unsigned char>(line[at + size]));
  return !before && !after;
}

size_t FindWholeName(const std::string& folded, const std::string& name) {
  for (size_t at = folded.find(name); at != std::string::npos; at = folded.find(name, at + 1))
    if (WholeName(folded, at, name.size())) return at;
  return std::string::npos;
}

bool InBits(const std::vector<uint64_t>& bits, uint64_t slot) {
  return (bits[slot >> 6] >> (slot & 63)) & 1;
}

void SetBit(std::vector<uint64_t>& bits, uint64_t slot) {
  bits[slot >> 6] |= uint64_t{1} << (slot & 63);
}

// Records line `lineIndex` for every entry after `after` whose old name occurs in a stretch
// of the line that overlaps [from, to); when from == to, in a stretch that spans the join
// between the characters before and after `from`.
//
// Every possible last character of an occurrence is tried: EndFilter rejects almost all of
// them by their last three characters (or fewer, for names shorter than three); at the
// others the hash of each name length ending there is built backwards and looked up.
void FindOldNames(ListInMemory& list, int32_t lineIndex, size_t from, size_t to, int after) {
  const std::string& line = list.Lines[lineIndex];
  const unsigned char* text = reinterpret_cast<const unsigned char*>(line.data());
  const size_t n = line.size();
  if (list.LongestName == 0 || n == 0 || to == 0) return;
  const bool short1 = list.IsNameLength.size() > 1 && list.IsNameLength[1];
  const bool short2 = list.IsNameLength.size() > 2 && list.IsNameLength[2];
  // The stretch [i, e] overlaps the window when e >= from and i < to.
  const size_t lastEnd = std::min(n - 1, to + list.LongestName - 2);
  for (size_t e = from; e <= lastEnd; ++e) {
    const unsigned char* past = text + e + 1;
    bool maybe = (e >= 2 && InBits(list.EndFilter, EndSlot(past, 3))) ||
                 (short1 && InBits(list.EndFilter, EndSlot(past, 1))) ||
                 (short2 && e >= 1 && InBits(list.EndFilter, EndSlot(past, 2)));
    if (!maybe) continue;
    uint64_t hash = 0, power = 1;
    const size_t longest = std::min(list.LongestName, e + 1);
    for (size_t length = 1; length <= longest; ++length) {
      const size_t i = e + 1 - length;
      hash += Fold(line[i]) * power;
      power *= kHashBase;
      if (!list.IsNameLength[length] || i >= to || !InBits(list.HashFilter, FilterSlot(hash)))
        continue;
      auto found = list.EntriesByHash.find(hash);
      if (found == list.EntriesByHash.end()) continue;
      for (int32_t entry : found->second) {
        if (entry <= after || list.FoldedOld[entry].size() != length) continue;
        if (!SameFolded(line, i, list.FoldedOld[entry])) continue;
        std::vector<int32_t>& lines = list.LinesOf[entry];
        if (lines.empty() || lines.back() != lineIndex) lines.push_back(lineIndex);
      }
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
  list.LongestName = 0;
  list.EntriesByHash.clear();
  list.HashFilter.assign((size_t{1} << kFilterBits) / 64, 0);
  list.EndFilter.assign((size_t{1} << kEndFilterBits) / 64, 0);
  for (size_t entry = 1; entry < count; ++entry) {
    std::string folded = Folded(list.Entries[entry].OldName);
    list.FoldedOld[entry] = folded;
    list.LongestName = std::max(list.LongestName, folded.size());
  }
  list.IsNameLength.assign(list.LongestName + 1, 0);
  for (size_t entry = 1; entry < count; ++entry) {
    const std::string& folded = list.FoldedOld[entry];
    if (folded.empty()) continue;  // an empty name occurs nowhere
    uint64_t hash = 0;
    for (char c : folded) hash = hash * kHashBase + static_cast<unsigned char>(c);
    list.EntriesByHash[hash].push_back(static_cast<int32_t>(entry));
    SetBit(list.HashFilter, FilterSlot(hash));
    const auto* past = reinterpret_cast<const unsigned char*>(folded.data()) + folded.size();
    SetBit(list.EndFilter, EndSlot(past, std::min<size_t>(folded.size(), 3)));
    list.IsNameLength[folded.size()] = 1;
  }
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
    size_t at = FindWholeName(folded, oldFolded);
    if (at == std::string::npos) continue;  // not whole, or an earlier pass took it away
    line.replace(at, oldFolded.size(), names.NewName);
    ++Replacements;
    FindOldNames(list, lineIndex, at, at + names.NewName.size(), entry);
  }
  AdvanceProgress(list, LinesDone, start + static_cast<int64_t>(list.Lines.size()), LinesTotal);
  StatusLine(PassReport(names.OldName, names.NewName, Replacements));
}

}  // namespace morvel
