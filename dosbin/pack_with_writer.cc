#include "dosbin/pack_with_writer.h"

#include "dosbin/dos_member_names.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/pack_set.h"

namespace dosbin {

int PackWithWriter(const std::string& tool, const std::string& format, const std::string& archiveWord,
                   const std::string& ext, std::vector<std::string> specs, bool move, const Writer& write) {
  std::string archive = ArchiveHost(archiveWord, ext);
  if (Exists(archive)) {
    Say(tool + ": " + archiveWord + " exists already; cannot add to an existing " + format + " archive");
    return 1;
  }
  if (specs.empty()) specs.push_back("*.*");
  std::string error;
  std::vector<PackSet> sets;
  if (!CollectAll(specs, {archive}, &sets, &error)) {
    Say(tool + ": " + error);
    return 1;
  }
  std::vector<codecs::Member> members = Flatten(sets);
  NamesForDos(&members);
  if (members.empty()) {
    Say(tool + ": nothing to pack");
    return 1;
  }
  if (!write(archive, members, &error)) {
    Say(tool + ": cannot write " + archiveWord + ": " + error);
    return 1;
  }
  if (move) RemovePacked(sets);
  return 0;
}

}  // namespace dosbin
