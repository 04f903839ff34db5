// The three program-wide structures: the settings and run state, the conversion table
// and the five configuration lists. Every part of the program reads and writes them
// directly; ResetProgramState gives them their start-up values (and tests a clean start).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ground/kinds.h"
#include "ground/text.h"
#include "platform/dos/dos_time.h"

namespace morvel {

constexpr double kProgramVersion = 1.93;
constexpr int kListCapacity = 500;
constexpr size_t kListEntryLength = 76;
constexpr size_t kHeaderFileLength = 70;
constexpr double kFreeSpaceFactor = 2.5;
constexpr int kMaxJobs = 32;

struct Settings {
  Text<255> MainDir, HomeDir;
  Text<80> TempDir;
  Text<67> ArchiveDir;
  Text<12> CurrentArchive;
  char CurrentKind = 'Z';
  char TargetKind = 'L';
  char ConfiguredKind = 0;  // the configuration's T line: a kind letter, or 0 when it names none
  Text<75> ComSpec, ScanCommand, ScanParams;

  bool SoundOn = false;
  bool ConfigPresent = false;
  bool PatchOn = false;
  bool KeepArchiveDate = false;
  bool HeaderFound = false;
  bool HideVirusMessages = false;
  bool ShortLog = false;
  bool TreatAllowed = true;
  bool SingleArchivePending = false;
  // Set when start-up finds a work directory that still holds files from an earlier
  // run, or a file where it would be: nothing is treated, and it is left as it is.
  bool WorkDirBlocked = false;
  // Archives already in the target kind are unpacked and scanned too (never repacked).
  bool ScanAll = true;
  // Set when a command for the archive in hand would pass what DOS takes: nothing more
  // runs for it, and it is kept as found.
  bool StepRefused = false;
  // The first temp command of the configuration that is longer than a list entry holds:
  // cut, it would do something else, so the temp-command step is refused.
  std::string LongTempCommand;
  // A header file named by a longer path than HeaderFile holds: cut, it would name
  // another file, so the packs that attach a header are refused.
  std::string LongHeaderFile;
  // A rehearsal (--dry-run): every decision of the walk is shown; nothing is unpacked,
  // written or renamed, and no log is kept.
  bool DryRun = false;

  Text<80> NoVirusText, VirusFoundText, VirusActionText;
  Text<255> FileListPath;
  Text<kHeaderFileLength> HeaderFile;
  Text<70> HeaderLabel;
  Text<50> ScanningText, UnpackingText, PackingText;
  Text<50> ConvertingLabel, SoundLabel, VirusKillerLabel, NoVirusLabel, VirusFoundLabel,
      VirusActionLabel, PatchingLabel, AddingLabel, InTempLabel, NotConvertingLabel, KillingLabel;

  int32_t TotalFiles = 0;  // files of the area, shown with the progress; any number
  // Archives unpacked and scanned at a time (MORVEL_JOBS, key J): 1 treats each in turn.
  int Jobs = 1;
  int16_t LzhMethod = 0;
  dos::DateTime StartDate, StartTime;
  int PanelEndRow = 0;
  // The scans of the run: archives whose scan failed, how many of the last in a row, and
  // what the scanner said of the last failure.
  int32_t UnscannedCount = 0;
  int FailedScansInARow = 0;
  std::string LastScanFailure;
  bool ScannerStopped = false;  // the walk stopped for it
};

struct TableEntry {
  char Status = 'O';
  Text<12> OldName, NewName;
  int32_t OldSize = 0;
  uint32_t OldTime = 0;
  int32_t NewSize = 0;
  // Set once the new archive stands in the area: only such an entry is a gain or a loss.
  bool Placed = false;
  // A line the log gives after the entry's gain or loss ("... was damaged, ..."), or "".
  std::string Note;
  // The archive as found, before it was unpacked (a dos::FileIdentity): only that file is
  // replaced by its repack.
  std::string FoundAs;
};

// Grows with the area: one run treats any number of archives.
struct ConversionTable {
  std::vector<TableEntry> Entries = std::vector<TableEntry>(1);  // indexed from 1
  int32_t EntryCount = 0;  // entries 1 to EntryCount are in use
  int64_t GainedTotal = 0;
  int64_t LostTotal = 0;
  // Entry EntryCount + 1, cleared, becomes the last in use (it may hold one dropped before).
  TableEntry& Add();
};

// An upload whose new archive an earlier run made: the file list names it under the new
// name, as after a conversion of this run; the run log does not count it.
struct EarlierConversion {
  Text<12> OldName, NewName;
};

// What became of one upload the run looked at as an archive, for the run's summary.
struct ArchiveRecord {
  Text<12> Name, NewName;
  char Kind = 'X';  // X: not identified (a skip entry, or no room to treat it)
  int32_t OldSize = 0, NewSize = 0;
  int32_t Entry = 0;    // its conversion-table entry, 0 when it got none
  bool Open = true;     // in hand: problem entries and scan results belong to it
  bool Converted = false;
  std::string Kept;     // why it stays as found: one word of the summary ("" when converted)
  std::string Problem;  // the first problem entry written while it was in hand
  bool NotScanned = false;
  bool Virus = false;
  std::vector<std::string> VirusNotes;  // the scanner's lines after a virus report
};

// A list of at most 500 entries of at most 76 characters, indexed from 1.
struct ConfigList {
  std::vector<Text<kListEntryLength>> Entries;  // Entries[0] is entry 1
  uint16_t Count() const { return static_cast<uint16_t>(Entries.size()); }
  Text<kListEntryLength>& operator[](int index) { return Entries[index - 1]; }
  const Text<kListEntryLength>& operator[](int index) const { return Entries[index - 1]; }
  bool Add(const std::string& entry);  // false when the list is full
};

struct ConfigLists {
  ConfigList AddList, KillList, TempCommandList, SkipPatternList, SkipNameList;
};

extern Settings S;
extern ConversionTable Table;
extern ConfigLists Lists;
extern std::vector<EarlierConversion> EarlierConversions;
extern std::vector<ArchiveRecord> Records;

void ResetProgramState();
// The record of the upload now in hand; OpenRecord closes the one before.
ArchiveRecord& OpenRecord(const std::string& name, char kind, int32_t size);
// The upload in hand is done with: converted when its table entry stands placed, else kept
// for `why` ("failed" when it was refused on the way).
void CloseRecord(const std::string& why = "failed");
// The record in hand, or nullptr between uploads.
ArchiveRecord* RecordInHand();
// The status texts, the panel labels and ShortLog as they are before a configuration
// file is read.
void DefaultTexts();

// The version as a real number four characters wide with two decimals: "1.93".
std::string ProgramVersionText();

}  // namespace morvel
