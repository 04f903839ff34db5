#include "run/walk.h"

#include "drivers/unpack_commands.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "identify/signatures.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/screen.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "scanning/new_name.h"
#include "scanning/scan_and_repack.h"
#include "scanning/scanner.h"

namespace morvel {

namespace {

bool Skipped(uint8_t attributes) {
  return attributes == dos::kAttrVolume || attributes == dos::kAttrDirectory;
}

void SplitName(const std::string& name, std::string* base, std::string* ext) {
  std::string dir;
  dos::SplitPath(name, &dir, base, ext);
}

bool MatchesSkipPattern(const std::string& name) {
  std::string base, ext;
  SplitName(name, &base, &ext);
  for (int i = 1; i <= Lists.SkipPatternList.Count(); ++i) {
    std::string patternBase, patternExt;
    SplitName(Lists.SkipPatternList[i], &patternBase, &patternExt);
    if (PartsMatch(patternBase, base) && PartsMatch(patternExt, ext)) return true;
  }
  return false;
}

void AddWalkEntry(const dos::DirEntry& entry) {
  TableEntry& e = Table.Add();
  e.Status = 'X';
  e.OldName = S.CurrentArchive;
  std::string base, ext;
  SplitName(S.CurrentArchive, &base, &ext);
  e.NewName = base.substr(0, 8) + "." + KindExtension(S.TargetKind);
  e.OldSize = entry.size;
  e.OldTime = entry.time;
}

// An upload in the target kind that needs no repacking is still unpacked and scanned.
void ScanInTargetKind(const dos::DirEntry& entry) {
  AddWalkEntry(entry);
  Table.Entries[Table.EntryCount].NewName = S.CurrentArchive;
  StatusLine(S.UnpackingText + " (" + std::to_string(entry.size) + ")");
  UnpackArchive(S.CurrentKind);
  if (UnpackSucceeded()) ScanOnly();
}

// False when the walk stops: the scanner is gone, and this archive is not touched.
bool TreatEntry(dos::DirEntry& entry, int* admitted) {
  AdmitFile(entry);
  if (!S.TreatAllowed) return true;
  ++*admitted;
  S.CurrentArchive = entry.name;
  ShowProgress(S.CurrentArchive, *admitted, S.TotalFiles);
  S.CurrentKind = IdentifyForWalk(entry.name, entry.size);
  bool repacked = !(S.CurrentKind == S.TargetKind && !(S.CurrentKind == 'L' && S.LzhMethod < 4));
  if (!IsKindLetter(S.CurrentKind) || (!repacked && !S.ScanAll)) return true;
  if (ScannerGone()) {
    SayScannerGone(S.CurrentArchive);
    return false;
  }
  if (!repacked) {
    ScanInTargetKind(entry);
    return true;
  }
  AddWalkEntry(entry);
  if (!NewNameFree()) return true;
  StatusLine(S.UnpackingText + " (" + std::to_string(entry.size) + ")");
  UnpackArchive(S.CurrentKind);
  if (UnpackSucceeded()) ScanAndRepack();
  return true;
}

}  // namespace

int FilesToWalk() {
  int files = 0;
  dos::SearchRec search;
  for (int rc = dos::FindFirst("*.*", dos::kAttrAny, search); rc == 0; rc = dos::FindNext(search))
    if (!Skipped(search.entry.attributes)) ++files;
  return files;
}

void CountFiles() { S.TotalFiles += FilesToWalk(); }

void WalkDirectory() {
  S.ArchiveDir = AddBackslash(S.MainDir);
  int admitted = 0;
  dos::SearchRec search;
  for (int rc = dos::FindFirst("*.*", dos::kAttrAny, search); rc == 0; rc = dos::FindNext(search)) {
    if (Skipped(search.entry.attributes)) continue;
    if (!TreatEntry(search.entry, &admitted)) break;
  }
  screen::TextBackground(0);
}

char IdentifyForWalk(const std::string& name, int32_t size) {
  char kind = 'X';
  S.LzhMethod = 0;
  if (size > 35) {
    if (IsZipArchive(name)) kind = 'Z';
    if (IsSqzArchive(name)) kind = 'Q';
    if (IsArjArchive(S.ArchiveDir, name)) kind = 'J';
    if (IsArcArchive(name)) kind = 'A';
    if (IsPakArchive(name)) kind = 'K';
    if (IsZooArchive(name)) kind = 'O';
    if (IsLzhArchive(name)) {
      kind = 'L';
      S.LzhMethod = LzhMethodLevel(name);
    }
  }
  std::string base, ext;
  SplitName(name, &base, &ext);
  if (kind == 'X' && ext == ".ARJ") kind = 'J';
  return kind;
}

void AdmitFile(dos::DirEntry& entry) {
  S.TreatAllowed = true;
  if (!S.ConfigPresent) return;
  for (auto* list : {&Lists.SkipPatternList, &Lists.SkipNameList})
    for (auto& item : list->Entries) item = UpperCase(item);
  for (auto& item : Lists.SkipNameList.Entries)
    if (entry.name == item) {
      S.TreatAllowed = false;
      return;
    }
  entry.name = UpperCase(entry.name);
  if (MatchesSkipPattern(entry.name)) {
    S.TreatAllowed = false;
    return;
  }
  if (static_cast<double>(dos::DiskFree()) < kFreeSpaceFactor * static_cast<double>(entry.size)) {
    std::string text = "Not enough free space on disk to treat " + entry.name;
    ProblemLog(text);
    screen::TextColor(14);
    S.TreatAllowed = false;
    StatusLine(text);
    screen::TextColor(15);
  }
}

bool PartsMatch(const std::string& patternPart, const std::string& filePart) {
  size_t n = std::min(patternPart.size(), filePart.size());
  for (size_t i = 0; i < n; ++i) {
    if (patternPart[i] == '*') return true;
    if (patternPart[i] != filePart[i]) return false;
  }
  return true;
}

}  // namespace morvel
