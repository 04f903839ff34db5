#include "dosbin/pack_with_writer.h"

#include "dosbin/dos_member_names.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_set.h"
#include "platform/host/host_file.h"

namespace dosbin {


int PackWithWriter(const std::string& tool, const std::string& format, const std::string& archiveWord,
                   const std::string& ext, std::vector<std::string> specs, bool move, const Writer& write) {
  std::string archive = ArchiveHost(archiveWord, ext);
  if (specs.empty()) specs.push_back("*.*");
  std::string error;
  std::vector<PackSet> sets;
  if (!CollectAll(specs, {}, &sets, &error)) {
    Say(tool + ": " + error);
    return 1;
  }
  std::vector<codecs::Member> members = Flatten(sets);
  // A file under the archive's name that is one of the members (an archive of that name
  // inside the upload being repacked) is packed like any other and, moved, frees the name.
  bool overMember = Exists(archive);
  if (overMember && !(move && IsMember(sets, archive))) {
    Say(tool + ": " + archiveWord + " exists already; cannot add to an existing " + format + " archive");
    return 1;
  }
  NamesForDos(&members);
  if (members.empty()) {
    Say(tool + ": nothing to pack");
    return 1;
  }
  // Written under a fresh name, made once the members are listed, so that no member has
  // it, and given its own name only once whole (over a member, once the members moved).
  std::string made = dos::TempPathBeside(archive, ext);
  if (!write(made, members, &error)) {
    RemoveQuietly(made);
    Say(tool + ": cannot write " + archiveWord + ": " + error);
    return 1;
  }
  if (overMember) {
    if (PlaceOverMember(sets, made, archive, &error)) return 0;
    Say(tool + ": " + error);
    return 1;
  }
  bool taken = false;
  if (!dos::RenameToNew(made, archive, &taken, &error)) {
    RemoveQuietly(made);
    Say(tool + ": " + (taken ? archiveWord + " appeared while it was packed; nothing written" : error));
    return 1;
  }
  if (move) RemovePacked(sets);
  return 0;
}

}  // namespace dosbin
