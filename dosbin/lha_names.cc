#include "dosbin/lha_names.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "codecs/lzh/lzh_header.h"
#include "codecs/member.h"
#include "dosbin/host_program.h"

namespace fs = std::filesystem;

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

// lhasa shows a name without small letters from an MS-DOS archive in small letters:
// each such member gets its stored name back, one part at a time.
void RestoreStoredCase(const std::string& staging, const std::vector<std::string>& names) {
  for (auto& name : names) {
    fs::path at = staging;
    std::string part;
    std::vector<std::string> parts;
    for (char c : name + "/") {
      if (c != '/') part += c;
      else if (!part.empty()) parts.push_back(part), part.clear();
    }
    for (auto& p : parts) {
      std::string lower = p;
      for (auto& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(at / p, ec)) && fs::exists(fs::symlink_status(at / lower, ec)))
        fs::rename(at / lower, at / p, ec);
      at /= p;
    }
  }
}

}  // namespace

void RestoreLzhNames(const std::string& archive, const std::string& staging) {
  std::vector<std::string> names;
  if (ReadLzhNames(archive, &names)) RestoreStoredCase(staging, names);
  else Say("lha: cannot read the stored names; they stay as lha wrote them");
}

}  // namespace dosbin
