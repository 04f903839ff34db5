#include "run/single_archive.h"

#include "drivers/pack_commands.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "identify/kind_orders.h"
#include "identify/signatures.h"
#include "platform/dos/dos_env.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "report/run_log.h"
#include "report/screen_layout.h"
#include "run/command_line.h"
#include "run/walk.h"
#include "scanning/new_name.h"

namespace morvel {

namespace {

// The directory ("" for the current one) and the 8.3 name of the archive parameter 1 names.
void SplitArchiveParam(const std::string& param, std::string* dir, std::string* name) {
  std::string base, ext;
  dos::SplitPath(param, dir, &base, &ext);
  *name = base.substr(0, 8) + ext.substr(0, 4);
}

void IdentifySingle() {
  std::string path = S.ArchiveDir + S.CurrentArchive;
  if (!CanBeTested(path)) ProblemLog("Erreur d'acc\x8As au fichier " + path);
  S.CurrentKind = IdentifyKind(kSingleOrder, {path, S.ArchiveDir, S.CurrentArchive}, S.CurrentKind);
}

}  // namespace

bool SingleArchiveMissing() {
  if (!NamesSingleArchive()) return false;
  std::string dir, name;
  SplitArchiveParam(FirstParam(), &dir, &name);
  dos::SearchRec search;
  return dos::FindFirst(dir + name, dos::kAttrAny, search) != 0 ||
         (search.entry.attributes & (dos::kAttrDirectory | dos::kAttrVolume));
}

void ChooseMode() {
  if (NamesKind(FirstParam())) {
    CountFiles();
    WalkDirectory();
    return;
  }
  // The archive's directory, named in full, is a drive of its own, like the area.
  std::string dir, name;
  SplitArchiveParam(FirstParam(), &dir, &name);
  bool absolute = dir.size() >= 2 && dir[1] == ':';
  S.ArchiveDir = dir.empty() ? AddBackslash(S.MainDir) : absolute ? AddBackslash(dos::OwnDrive(dir)) : dir;
  S.CurrentArchive = name;
  PrepareSingleArchive();
}

void PrepareSingleArchive() {
  IdentifySingle();
  dos::SearchRec search;
  int32_t size = 0;
  uint32_t time = 0;
  std::string found;
  if (dos::FindFirst(S.ArchiveDir + S.CurrentArchive, dos::kAttrAny, search) == 0) {
    size = search.entry.size;
    time = search.entry.time;
    found = search.entry.name;
  }
  ArchiveRecord& r = OpenRecord(S.CurrentArchive, S.CurrentKind, size);
  if (static_cast<double>(dos::DiskFree()) < kFreeSpaceFactor * static_cast<double>(size)) {
    std::string text = "Not enough free space on disk to treat " + found;
    ProblemLog(text);
    StatusLine(text);
    S.TreatAllowed = false;
    CloseRecord("disk-space");
    return;
  }
  TableEntry& e = Table.Add();
  e.Status = 'X';
  e.OldName = S.CurrentArchive;
  e.NewName = PackerName(S.CurrentArchive, S.TargetKind);
  e.OldSize = size;
  e.OldTime = time;
  r.Entry = Table.EntryCount;
  r.NewName = e.NewName;
  if (!NewNameFree()) return KeptForItsNewName();
  S.SingleArchivePending = true;
}

}  // namespace morvel
