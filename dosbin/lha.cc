// LHA: unpacking with the lha of lhasa, packing with our own -lh5- writer.
#include <filesystem>
#include <system_error>

#include "codecs/lzh/lzh_header.h"
#include "codecs/lzh/lzh_writer.h"
#include "dosbin/tool.h"
#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace dosbin {

// The stored names of an LZH archive (headers of levels 0 to 2), '/' between parts.
bool ReadLzhNames(const std::string& path, std::vector<std::string>* names) {
  std::string d, error;
  std::vector<codecs::LzhHeader> headers;
  bool ok = codecs::ReadWholeFile(path, &d, &error) && codecs::ReadLzhHeaders(d, &headers, &error);
  for (auto& h : headers)
    if (!h.path.empty()) names->push_back(h.path);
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

// lha x|e archive [destdir\] [names]; lha a|m archive [filespecs]; lha l|v|t archive.
// Switches (/n, -m, ...) are accepted and change nothing.
int LhaMain(const CommandLine& line) {
  if (line.words.size() < 2) {
    Say("usage: lha <command> [switches] archive[.LZH] [names...]");
    return 1;
  }
  std::string command = dos::UpperCase(line.words[0]);
  std::vector<std::string> rest(line.words.begin() + 2, line.words.end());
  if (command == "A" || command == "M" || command == "U") {
    return PackWithWriter("lha", "LZH", line.words[1], ".LZH", rest, command == "M",
                          [](const std::string& path, const std::vector<codecs::Member>& members,
                             std::string* error) { return codecs::WriteLzhArchive(path, members, error); });
  }
  std::string archive = ArchiveHost(line.words[1], ".LZH");
  if (!IsRegularFile(archive)) {
    Say("lha: no such archive: " + line.words[1]);
    return 1;
  }
  if (command == "L" || command == "V" || command == "T")
    return RunProgram("lha", {command == "T" ? "t" : command == "L" ? "l" : "v", archive}, CurrentHostDir()) == 0
               ? 0
               : 1;
  if (command != "X" && command != "E") {
    Say("lha: command " + line.words[0] + " is not supported here");
    return 1;
  }
  std::string dest = CurrentHostDir();
  if (!rest.empty() && LooksLikeDirectory(rest.front())) {
    dest = HostPath(rest.front());
    rest.erase(rest.begin());
  }
  std::string error;
  bool ok = UnpackConfined(dest, [&](const std::string& staging) {
    std::vector<std::string> args{"xf", archive};
    args.insert(args.end(), rest.begin(), rest.end());
    int rc = RunProgram("lha", args, staging);
    std::vector<std::string> names;
    if (ReadLzhNames(archive, &names)) RestoreStoredCase(staging, names);
    else Say("lha: cannot read the stored names; they stay as lha wrote them");
    if (rc == 0) return true;
    error = "lha failed (exit " + std::to_string(rc) + ")";
    return false;
  }, &error);
  if (!ok) {
    Say("lha: " + error);
    return 1;
  }
  return 0;
}

}  // namespace dosbin
