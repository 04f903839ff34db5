#include "ground/state.h"

#include <cstdio>

namespace morvel {

Settings S;
ConversionTable Table;
ConfigLists Lists;
std::vector<EarlierConversion> EarlierConversions;
std::vector<ArchiveRecord> Records;

bool ConfigList::Add(const std::string& entry) {
  if (Entries.size() >= kListCapacity) return false;
  Entries.emplace_back(entry);
  return true;
}

TableEntry& ConversionTable::Add() {
  ++EntryCount;
  if (Entries.size() <= static_cast<size_t>(EntryCount)) Entries.resize(EntryCount + 1);
  return Entries[EntryCount] = TableEntry{};
}

void ResetProgramState() {
  S = Settings{};
  Table = ConversionTable{};
  Lists = ConfigLists{};
  EarlierConversions.clear();
  Records.clear();
}

ArchiveRecord& OpenRecord(const std::string& name, char kind, int32_t size) {
  if (RecordInHand()) CloseRecord();
  ArchiveRecord& r = Records.emplace_back();
  r.Name = name;
  r.Kind = kind;
  r.OldSize = size;
  return r;
}

void CloseRecord(const std::string& why) {
  ArchiveRecord* r = RecordInHand();
  if (!r) return;
  r->Open = false;
  const TableEntry* e = r->Entry > 0 && r->Entry <= Table.EntryCount ? &Table.Entries[r->Entry] : nullptr;
  if (e && e->Placed && e->OldName == r->Name) {
    r->Converted = true;
    r->NewName = e->NewName;
    r->NewSize = e->NewSize;
    return;
  }
  r->Kept = r->Virus ? "virus" : why;  // a virus report stops the run with it in hand
}

ArchiveRecord* RecordInHand() {
  return !Records.empty() && Records.back().Open ? &Records.back() : nullptr;
}

void DefaultTexts() {
  S.ScanningText = "Scanning...";
  S.PackingText = "Packing...";
  S.UnpackingText = "Unpacking...";
  S.ShortLog = false;
  S.ConvertingLabel = "Converting into :";
  S.SoundLabel = "Sound Option is :";
  S.VirusKillerLabel = "Virus Killer    :";
  S.NoVirusLabel = "No Virus msg    :";
  S.VirusFoundLabel = "Virus Found msg :";
  S.VirusActionLabel = "Virus Action    :";
  S.PatchingLabel = "Patching        :";
  S.AddingLabel = "Adding file     :";
  S.InTempLabel = "In temp doing   :";
  S.NotConvertingLabel = "Not converting  :";
  S.KillingLabel = "Killing file    :";
  S.HeaderLabel = "Header file     :";
}

}  // namespace morvel

namespace morvel {

std::string ProgramVersionText() {
  char text[16];
  std::snprintf(text, sizeof text, "%4.2f", kProgramVersion);
  return text;
}

}  // namespace morvel
