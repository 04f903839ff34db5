#include "run/walk.h"

#include <algorithm>

#include "drivers/unpack_commands.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "identify/archive_listing.h"
#include "identify/kind_orders.h"
#include "identify/signatures.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "scanning/new_name.h"
#include "scanning/scan_ahead.h"
#include "scanning/scan_and_repack.h"
#include "scanning/scanner.h"

namespace morvel {

namespace {

// Why AdmitFile refused the entry in hand, for its record.
const char* refusal = "";

bool Skipped(uint8_t attributes) {
  return attributes == dos::kAttrVolume || attributes == dos::kAttrDirectory;
}

void SplitName(const std::string& name, std::string* base, std::string* ext) {
  std::string dir;
  dos::SplitPath(name, &dir, base, ext);
}

std::string NewNameOf(const std::string& name) {
  std::string base, ext;
  SplitName(name, &base, &ext);
  return base.substr(0, 8) + "." + KindExtension(S.TargetKind);
}

void UpperCaseSkipLists() {
  for (auto* list : {&Lists.SkipPatternList, &Lists.SkipNameList})
    for (auto& item : list->Entries) item = UpperCase(item);
}

bool ListedByName(const std::string& name) {
  for (auto& item : Lists.SkipNameList.Entries)
    if (name == item) return true;
  return false;
}

bool DiskHolds(int32_t size) {
  return static_cast<double>(dos::DiskFree()) >= kFreeSpaceFactor * static_cast<double>(size);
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

// Closes the record in hand as kept for `why`; a dry run says it, unless `shown` is empty
// because a log entry of the step said it already.
void Kept(const std::string& name, const std::string& why, const std::string& shown = "") {
  CloseRecord(why);
  if (S.DryRun && !shown.empty()) DryRunLine(name + " kept: " + shown);
}

void AddWalkEntry(const dos::DirEntry& entry) {
  TableEntry& e = Table.Add();
  e.Status = 'X';
  e.OldName = S.CurrentArchive;
  e.NewName = NewNameOf(S.CurrentArchive);
  e.OldSize = entry.size;
  e.OldTime = entry.time;
  if (ArchiveRecord* r = RecordInHand()) {
    r->Entry = Table.EntryCount;
    r->NewName = e.NewName;
  }
}

// The test of the signatures opens the file as the program opens its data files; one it
// cannot open is said in the log once, however many tests met it on the screen.
bool Testable(const dos::DirEntry& entry) {
  if (entry.size <= 35 || CanBeTested(entry.name)) return true;
  ProblemLog("Erreur d'acc\x8As au fichier " + entry.name);
  return false;
}

// Whether the walk, come to `entry`, would unpack it as things stand: the tests of
// TreatEntry that change nothing.
bool WillUnpack(const dos::DirEntry& entry, char* kind) {
  if (Skipped(entry.attributes) || S.WorkDirBlocked) return false;
  std::string name = UpperCase(entry.name);
  if (S.ConfigPresent && (ListedByName(entry.name) || MatchesSkipPattern(name) || !DiskHolds(entry.size)))
    return false;
  int16_t method = 0;
  *kind = KindOf(name, entry.size, &method);
  if (!IsKindLetter(*kind)) return false;
  if (*kind == S.TargetKind && !(*kind == 'L' && method < 4)) return S.ScanAll;
  dos::SearchRec search;
  std::string newName = NewNameOf(name);
  return newName == name || dos::FindFirst(S.ArchiveDir + newName, dos::kAttrAny, search) != 0;
}

// Jobs for the archives from the one in hand on, while fewer than S.Jobs are queued.
void QueueAhead(const dos::SearchRec& search) {
  if (!ScanAheadOn()) return;
  size_t inHand = search.next - 1;
  DropPassedOver(inHand);
  UpperCaseSkipLists();
  for (size_t place = std::max(inHand, NextPlaceAhead()); place < search.found.size() && AheadQueued() < S.Jobs;
       ++place) {
    char kind = 'X';
    if (WillUnpack(search.found[place], &kind)) UnpackAhead(search.found[place].name, kind, place);
  }
}

// An upload in the target kind that needs no repacking is still unpacked and scanned. Its
// table entry names it for the alarm file only, and goes with the scan; it has no new
// name, so the check of an archive repacked under its own name keeps nothing that was
// unpacked of it from the scan.
void ScanInTargetKind(const dos::DirEntry& entry, size_t place) {
  TableEntry& e = Table.Add();
  e.Status = 'X';
  e.OldName = S.CurrentArchive;
  e.OldSize = entry.size;
  e.OldTime = entry.time;
  StatusLine(S.UnpackingText + " (" + std::to_string(entry.size) + ")");
  if (!TakeUnpackAhead(place)) UnpackArchive(S.CurrentKind);
  if (UnpackSucceeded()) ScanOnly();
}

// False when the walk stops: the scanner is gone, and this archive is not touched.
bool TreatEntry(dos::DirEntry& entry, size_t place, int* admitted) {
  // The free space the admission asks for is that of a run without archives in flight.
  if (AheadQueued() > 0 && S.ConfigPresent && !DiskHolds(entry.size)) DropAhead();
  AdmitFile(entry);
  if (!S.TreatAllowed) {
    OpenRecord(entry.name, 'X', entry.size);
    Kept(entry.name, refusal, refusal == std::string("skip-entry") ? "a skip entry names it" : "");
    return true;
  }
  ++*admitted;
  S.CurrentArchive = entry.name;
  ShowProgress(S.CurrentArchive, *admitted, S.TotalFiles);
  bool testable = Testable(entry);
  S.CurrentKind = IdentifyForWalk(entry.name, entry.size);
  if (!IsKindLetter(S.CurrentKind)) {
    if (!testable) {
      OpenRecord(entry.name, 'X', entry.size);
      Kept(entry.name, "unreadable");
    } else if (S.DryRun) {
      DryRunLine(entry.name + ": no archive, left alone");
    }
    return true;
  }
  bool repacked = !(S.CurrentKind == S.TargetKind && !(S.CurrentKind == 'L' && S.LzhMethod < 4));
  if ((repacked || S.ScanAll) && !S.DryRun && ScannerGone()) {
    SayScannerGone(S.CurrentArchive);
    return false;
  }
  OpenRecord(entry.name, S.CurrentKind, entry.size);
  if (!repacked) {
    if (S.ScanAll && !S.DryRun) ScanInTargetKind(entry, place);
    Kept(entry.name, "target-kind", "already " + KindExtension(S.TargetKind));
    return true;
  }
  AddWalkEntry(entry);
  if (NewNameFree()) {
    if (!S.DryRun) StatusLine(S.UnpackingText + " (" + std::to_string(entry.size) + ")");
    ConvertInHand(place);
  } else {
    KeptForItsNewName();
  }
  return true;
}

}  // namespace

void KeptForItsNewName() {
  ArchiveRecord* r = RecordInHand();
  if (!r) return;
  bool earlier = !EarlierConversions.empty() && EarlierConversions.back().OldName == r->Name;
  bool own = UpperCase(r->Name) == UpperCase(r->NewName);
  bool volume = VolumeOfASet(S.CurrentKind, S.ArchiveDir + S.CurrentArchive) != 0;
  Kept(r->Name, volume ? "volume" : earlier ? "converted-earlier" : own ? "damaged" : "name-taken");
}

void ConvertInHand(size_t place) {
  const TableEntry& e = Table.Entries[Table.EntryCount];
  if (S.DryRun) {
    DryRunLine(e.OldName + " would be " + (e.OldName == e.NewName ? "repacked as " : "converted into ") +
               e.NewName);
    CloseRecord("dry-run");
    return;
  }
  if (!TakeUnpackAhead(place)) UnpackArchive(S.CurrentKind);
  if (UnpackSucceeded()) ScanAndRepack();
  CloseRecord();
}

void SayDryRunEnd() {
  int would = 0;
  for (const ArchiveRecord& r : Records) would += r.Kept == "dry-run" ? 1 : 0;
  std::string list = S.PatchOn ? ", and " + S.FileListPath + " would name them so" : "";
  DryRunLine("Dry run: " + std::to_string(would) + " would be converted" + list + "; nothing was changed.");
}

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
  StartScanAhead();
  int admitted = 0;
  dos::SearchRec search;
  for (int rc = dos::FindFirst("*.*", dos::kAttrAny, search); rc == 0; rc = dos::FindNext(search)) {
    if (Skipped(search.entry.attributes)) continue;
    QueueAhead(search);
    if (!TreatEntry(search.entry, search.next - 1, &admitted)) break;
  }
  StopScanAhead();
  screen::TextBackground(0);
}

char IdentifyForWalk(const std::string& name, int32_t size) { return KindOf(name, size, &S.LzhMethod); }

char KindOf(const std::string& name, int32_t size, int16_t* lzhMethod) {
  char kind = 'X';
  *lzhMethod = 0;
  if (size > 35) {
    kind = IdentifyKind(kWalkOrder, {name, S.ArchiveDir, name}, kind);
    if (kind == 'L') *lzhMethod = LzhMethodLevel(name);
  }
  std::string base, ext;
  SplitName(name, &base, &ext);
  if (kind == 'X' && ext == ".ARJ") kind = 'J';
  return kind;
}

void AdmitFile(dos::DirEntry& entry) {
  // A work directory that could not be emptied would mix its files into the next archive.
  S.TreatAllowed = !S.WorkDirBlocked;
  if (!S.ConfigPresent || S.WorkDirBlocked) return;
  UpperCaseSkipLists();
  refusal = "skip-entry";
  if (ListedByName(entry.name)) {
    S.TreatAllowed = false;
    return;
  }
  entry.name = UpperCase(entry.name);
  if (MatchesSkipPattern(entry.name)) {
    S.TreatAllowed = false;
    return;
  }
  refusal = "disk-space";
  if (!DiskHolds(entry.size)) {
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
