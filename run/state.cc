#include "run/state.h"

#include <cstdio>

namespace morvel {

Settings S;
ConversionTable Table;
ConfigLists Lists;

bool ConfigList::Add(const std::string& entry) {
  if (Entries.size() >= kListCapacity) return false;
  Entries.emplace_back(entry);
  return true;
}

void ResetProgramState() {
  S = Settings{};
  for (auto& e : Table.Entries) e = TableEntry{};
  Table.EntryCount = 0;
  Table.GainedTotal = Table.LostTotal = 0;
  Table.FullReported = false;
  Lists = ConfigLists{};
}

std::string KindExtension(char kind) {
  switch (kind) {
    case 'Z': return "ZIP";
    case 'Q': return "SQZ";
    case 'A': return "ARC";
    case 'K': return "PAK";
    case 'L': return "LZH";
    case 'J': return "ARJ";
    case 'O': return "ZOO";
    default: return "";
  }
}

bool IsKindLetter(char kind) { return !KindExtension(kind).empty(); }

}  // namespace morvel

namespace morvel {

std::string ProgramVersionText() {
  char text[16];
  std::snprintf(text, sizeof text, "%4.2f", kProgramVersion);
  return text;
}

}  // namespace morvel
