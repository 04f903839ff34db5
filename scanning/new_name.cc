#include "scanning/new_name.h"

#include <algorithm>

#include "drivers/work_dir.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/host/host_file.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"

namespace morvel {

namespace {

const TableEntry& InHand() { return Table.Entries[Table.EntryCount]; }

bool OwnName() { return UpperCase(InHand().OldName) == UpperCase(InHand().NewName); }

bool Problem(const std::string& text) {
  ProblemLog(text);
  StatusLine(text);
  return false;
}

bool Withdrawn(bool refused) {
  if (refused) --Table.EntryCount;
  return !refused;
}

std::string Folded(const std::string& name) {
  std::string folded = UpperCase(name);
  std::replace(folded.begin(), folded.end(), '/', '\\');
  return folded;
}

// Whether every repack deletes the member (a kill entry) or puts a file of its name into
// the work directory's top (an add entry that is there).
bool AdjustedByLists(const std::string& member) {
  std::string name = Folded(member);
  for (int i = 1; i <= Lists.KillList.Count(); ++i)
    if (name == Folded(Lists.KillList[i])) return true;
  for (int i = 1; i <= Lists.AddList.Count(); ++i) {
    std::string added = Folded(Lists.AddList[i]);
    if (FileReadable(Lists.AddList[i]) && name == added.substr(added.find_last_of("\\:") + 1))
      return true;
  }
  return false;
}

std::vector<ListedMember> WithoutAdjusted(std::vector<ListedMember> members) {
  std::erase_if(members, [](const ListedMember& m) { return AdjustedByLists(m.name); });
  return members;
}

// The file under the new name holds the member names and sizes of the archive in hand,
// apart from the files that the kill and add lists take out or put in.
bool ConvertedEarlier() {
  std::vector<ListedMember> old, made;
  std::string error;
  return ListArchiveFile(S.CurrentKind, S.ArchiveDir + S.CurrentArchive, &old, &error) &&
         ListArchiveFile(S.TargetKind, S.ArchiveDir + InHand().NewName, &made, &error) &&
         SameMembers(WithoutAdjusted(old), WithoutAdjusted(made), CrcsComparable(S.CurrentKind, S.TargetKind));
}

}  // namespace

bool NewNameFree() {
  Table.Entries[Table.EntryCount].FoundAs = dos::FileIdentity(dos::ResolveHost(S.ArchiveDir + S.CurrentArchive));
  std::string oldName = InHand().OldName, newName = InHand().NewName, error;
  if (int volume = VolumeOfASet(S.CurrentKind, S.ArchiveDir + S.CurrentArchive); volume != 0) {
    // A member that goes on in another volume would be packed cut short.
    std::string text = oldName + " is " + (volume > 0 ? "volume " + std::to_string(volume) + " of a set" : "a volume of a set") +
                       ": kept as found";
    NoteLog(text);
    StatusLine(text);
    return Withdrawn(true);
  }
  if (OwnName()) {
    std::vector<ListedMember> members;
    bool whole = ListArchiveFile(S.CurrentKind, S.ArchiveDir + S.CurrentArchive, &members, &error);
    return Withdrawn(!whole && !Problem(oldName + " not repacked: " + error + ", kept as found"));
  }
  dos::SearchRec search;
  if (dos::FindFirst(S.ArchiveDir + newName, dos::kAttrAny, search) != 0) return true;
  if (ConvertedEarlier()) {
    std::string text = oldName + " already converted into " + newName;
    NoteLog(text);
    StatusLine(text);
    EarlierConversions.push_back({oldName, newName});
  } else {
    Problem(oldName + " not converted: " + newName + " is there already");
  }
  return Withdrawn(true);
}

bool UnpackGaveEveryMember() {
  if (!OwnName()) return true;
  std::vector<ListedMember> listed, unpacked;
  std::string error;
  if (!ListArchiveFile(S.CurrentKind, S.ArchiveDir + S.CurrentArchive, &listed, &error) ||
      !ListDirectoryFiles(S.CurrentKind, S.TempDir, &unpacked, &error))
    return Problem(S.CurrentArchive + " not repacked: " + error + ", kept as found");
  std::string missing = FirstMissing(listed, unpacked);
  if (missing.empty()) return true;
  return Problem(S.CurrentArchive + " not repacked: the unpack gave no whole " + missing +
                 ", kept as found");
}

PackCheck FilesToPack() {
  PackCheck check;
  check.ownName = OwnName();
  std::string error;
  check.listed = check.ownName && ListDirectoryFiles(S.TargetKind, S.TempDir, &check.files, &error);
  return check;
}

bool NewArchiveHoldsAll(const PackCheck& check) {
  if (!check.ownName) return true;
  std::vector<ListedMember> made;
  std::string error;
  std::string name = InHand().OldName;
  bool whole = ListArchiveFile(S.TargetKind, S.TempDir + "\\" + S.CurrentArchive, &made, &error) &&
               check.listed && SameMembers(made, check.files, true);
  if (whole) return true;
  Problem(name + " not replaced: the new archive does not hold the files packed, kept as found");
  EmptyWorkDir();
  return Withdrawn(true);
}

}  // namespace morvel
