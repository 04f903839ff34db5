// LHA: unpacking with the lha of lhasa, packing with our own -lh5- writer.
#include <filesystem>
#include <system_error>

#include "codecs/lzh/lzh_writer.h"
#include "dosbin/tool.h"
#include "platform/dos_path.h"

namespace fs = std::filesystem;

namespace dosbin {

namespace {

unsigned Le16(const std::string& d, size_t at) {
  return static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8;
}
uint32_t Le32(const std::string& d, size_t at) { return Le16(d, at) | static_cast<uint32_t>(Le16(d, at + 2)) << 16; }

// Level 1 and 2 extended headers: type byte, data, size of the next one; 1 holds the
// file name, 2 the directory (parts separated by FF).
void ReadExtended(const std::string& d, size_t at, unsigned size, std::string* name, std::string* dir) {
  while (size >= 3 && at + size <= d.size()) {
    unsigned char type = static_cast<unsigned char>(d[at]);
    std::string payload = d.substr(at + 1, size - 3);
    if (type == 1) *name = payload;
    if (type == 2) *dir = payload;
    unsigned next = Le16(d, at + size - 2);
    at += size;
    size = next;
  }
}

}  // namespace

// The stored names of an LZH archive (headers of levels 0 to 2), '/' between parts.
bool ReadLzhNames(const std::string& path, std::vector<std::string>* names) {
  std::string d, error;
  if (!codecs::ReadWholeFile(path, &d, &error)) return false;
  size_t pos = 0;
  while (pos + 24 < d.size() && d[pos] != 0) {
    unsigned level = static_cast<unsigned char>(d[pos + 20]);
    uint32_t packed = Le32(d, pos + 7);
    std::string name, dir;
    size_t next;
    if (level == 0 || level == 1) {
      unsigned headerSize = static_cast<unsigned char>(d[pos]);
      unsigned nameLength = static_cast<unsigned char>(d[pos + 21]);
      if (pos + 22 + nameLength > d.size() || pos + headerSize + 2 > d.size()) return false;
      name = d.substr(pos + 22, nameLength);
      if (level == 1) ReadExtended(d, pos + headerSize + 2, Le16(d, pos + headerSize), &name, &dir);
      next = pos + headerSize + 2 + packed;
    } else if (level == 2) {
      ReadExtended(d, pos + 26, Le16(d, pos + 24), &name, &dir);
      next = pos + Le16(d, pos) + packed;
    } else {
      return false;
    }
    std::string full = dir;
    for (auto& c : full)
      if (c == '\xFF' || c == '\\') c = '/';
    if (!full.empty() && full.back() != '/') full += '/';
    full += name;
    for (auto& c : full)
      if (c == '\\') c = '/';
    while (!full.empty() && full.back() == '/') full.pop_back();
    if (!full.empty()) names->push_back(full);
    if (next <= pos) return false;
    pos = next;
  }
  return true;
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
