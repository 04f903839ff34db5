#include "dosbin/lha_names.h"

#include <vector>

#include "codecs/lzh/lzh_header.h"
#include "codecs/member.h"
#include "dosbin/host_program.h"
#include "platform/host/confined_dir.h"

namespace dosbin {

namespace {

// The names the members of an LZH archive are unpacked under, '/' between parts.
bool ReadLzhNames(const std::string& path, std::vector<std::string>* names) {
  std::string d, error;
  std::vector<codecs::LzhHeader> headers;
  bool ok = codecs::ReadWholeFile(path, &d, &error) && codecs::ReadLzhHeaders(d, &headers, &error);
  for (auto& h : headers)
    if (!codecs::LzhUnpackedPath(h.path).empty()) names->push_back(codecs::LzhUnpackedPath(h.path));
  return ok;
}

std::string Lower(std::string part) {
  for (auto& c : part)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return part;
}

// lhasa shows a name without small letters from an MS-DOS archive in small letters:
// each such member gets its stored name back, one part at a time, every rename made
// inside the staging directory without following a link the unpack left there.
void RestoreStoredCase(dos::ConfinedDir& staging, const std::vector<std::string>& names) {
  for (auto& name : names) {
    std::string at, part, error;
    for (char c : dos::ConfinedPath(name) + "/") {
      if (c != '/') {
        part += c;
        continue;
      }
      std::string lower = at + Lower(part);
      if (!staging.Holds(at + part) && staging.Holds(lower))
        static_cast<void>(staging.Rename(lower, part, &error));  // a name it cannot give stays as lha wrote it
      at += part + "/";
      part.clear();
    }
  }
}

}  // namespace

void RestoreLzhNames(const std::string& archive, const std::string& staging) {
  std::vector<std::string> names;
  dos::ConfinedDir dir;
  std::string error;
  if (!ReadLzhNames(archive, &names)) Say("lha: cannot read the stored names; they stay as lha wrote them");
  else if (!dir.Open(staging, &error)) Say("lha: " + error + "; the names stay as lha wrote them");
  else RestoreStoredCase(dir, names);
}

}  // namespace dosbin
