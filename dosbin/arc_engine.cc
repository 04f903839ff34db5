#include "dosbin/arc_engine.h"

#include <fstream>
#include <vector>

#include "codecs/arc/arc_directory.h"
#include "dosbin/host_program.h"
#include "platform/dos/dos_time.h"
#include "platform/host/held_dir.h"
#include "platform/host/host_file.h"
#include "platform/host/host_tree.h"

namespace dosbin {

namespace {

// Everything arc left in the staging directory removed, for unar to start afresh.
void ClearStaging(const std::string& staging) {
  dos::HeldDir dir;
  std::string error;
  // What cannot be cleared stays for unar to meet, as any member it finds there.
  if (dir.Open(staging, &error)) static_cast<void>(dir.Clear(&error));
}

// True when the staging directory holds each member as listed, a plain file of its size
// under its name, and nothing else; the members then get the dates of their headers.
bool RestoredAsListed(const std::string& staging, const std::vector<codecs::ArcEntry>& entries) {
  std::vector<std::string> found;
  std::string reason;
  if (!dos::HostDirNames(staging, &found, &reason) || found.size() != entries.size()) return false;
  for (auto& entry : entries) {
    std::string member = dos::JoinHostPath(staging, entry.storedName);
    dos::HostStat st = dos::StatHost(member);
    if (st.kind != dos::HostKind::kFile || st.size != entry.originalSize) return false;
    if (!dos::SetModificationTime(member, dos::HostFromPacked(entry.dosDateTime))) return false;
  }
  return true;
}

}  // namespace

// ARC's own unpacker (arc 5.21) takes a millisecond or two where unar takes some 45 (its
// runtime is slow to start), but it refuses or misreads what is not plain ARC, and reads
// some dates as UTC. So it is given only a plain archive, its dates are set again from
// the headers, and whatever it does not restore as listed goes to unar as before.
bool ArcInto(const std::string& archive, const std::string& staging) {
  std::ifstream in(archive, std::ios::binary);
  std::vector<codecs::ArcEntry> entries;
  if (!in || !codecs::ReadArcDirectory(in, &entries) || entries.empty() ||
      !codecs::IsPlainArc(entries) || FindProgram("arc").empty())
    return false;
  // arc never waits for an answer: its standard input is /dev/null.
  bool restored = RunProgram("arc", {"xo", archive}, staging, "/dev/null", true) == 0 &&
                  RestoredAsListed(staging, entries);
  if (!restored) ClearStaging(staging);
  return restored;
}

}  // namespace dosbin
