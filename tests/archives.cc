#include "tests/archives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/member.h"

namespace e2e {

namespace fs = std::filesystem;

Tree SampleTree(bool withDirs, unsigned seed) {
  Tree tree;
  tree["README.TXT"] = Text(5000, seed);
  tree["NOISE.BIN"] = Noise(70000, seed);
  tree["EMPTY.TXT"] = "";
  if (withDirs) {
    tree["DOCS/MANUAL.DOC"] = Text(20000, seed + 1);
    tree["DOCS/DEEP/ONE.DAT"] = "x";
  }
  return tree;
}

void WriteTree(const Area& area, const std::string& dir, const Tree& tree) {
  fs::create_directories(area.Path(dir));
  for (auto& [name, data] : tree) area.Write(dir + "/" + name, data);
}

void MakeArchive(char kind, const std::string& archive, const Tree& tree) {
  Area scratch;
  WriteTree(scratch, "src", tree);
  std::string src = scratch.Path("src");
  switch (kind) {
    case 'Z': MustRun({"/usr/bin/zip", "-q", "-r", archive, "."}, src); break;
    case 'J': MustRun({"/usr/bin/arj", "a", "-r", "-y", archive, "*"}, src); break;
    case 'L': MustRun({Dosbin("lha"), "/n", "m", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'O': MustRun({Dosbin("zoo"), "aMPP:qqqh", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'A': MustRun({Dosbin("pkpak"), "-m", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'K': MustRun({Dosbin("pak"), "M", "/WA", "/P", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'Q': {
      std::string name = fs::path(archive).filename();
      MustRun({Dosbin("sqz"), "U", name, DosPath(src) + "\\*.*"}, scratch.path);
      fs::rename(scratch.Path(name), archive);
      break;
    }
    default: FAIL() << "no such kind " << kind;
  }
}

using codecs::PutLe16;
using codecs::PutLe32;

std::string StoredZip(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (auto& m : members) {
    uint32_t crc = codecs::Crc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size());
    uint32_t size = m.claimedSize != 0xFFFFFFFF ? m.claimedSize : static_cast<uint32_t>(m.data.size());
    uint32_t offset = static_cast<uint32_t>(out.size());
    auto header = [&](std::string& h, bool isCentral) {
      PutLe32(h, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) PutLe16(h, m.mode ? (3 << 8) | 20 : 20);
      PutLe16(h, 10);    // version needed
      PutLe16(h, 0);     // flags
      PutLe16(h, 0);     // stored
      PutLe16(h, 0);     // time
      PutLe16(h, 0x21);  // date: 1 January 1980
      PutLe32(h, crc);
      PutLe32(h, size);
      PutLe32(h, size);
      PutLe16(h, static_cast<unsigned>(m.name.size()));
      PutLe16(h, 0);
      if (isCentral) {
        PutLe16(h, 0);
        PutLe16(h, 0);
        PutLe16(h, 0);
        PutLe32(h, m.mode << 16);
        PutLe32(h, offset);
      }
      h += m.name;
    };
    header(out, false);
    out += m.data;
    header(central, true);
  }
  uint32_t centralAt = static_cast<uint32_t>(out.size());
  out += central;
  PutLe32(out, 0x06054b50);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<unsigned>(members.size()));
  PutLe16(out, static_cast<unsigned>(members.size()));
  PutLe32(out, static_cast<uint32_t>(central.size()));
  PutLe32(out, centralAt);
  PutLe16(out, 0);
  return out;
}

std::string Extension(char kind) {
  switch (kind) {
    case 'Z': return "ZIP";
    case 'J': return "ARJ";
    case 'L': return "LZH";
    case 'O': return "ZOO";
    case 'A': return "ARC";
    case 'K': return "PAK";
    default: return "SQZ";
  }
}

std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (auto& [name, data] : members) {
    std::string h = "-lh0-";
    PutLe32(h, static_cast<uint32_t>(data.size()));
    PutLe32(h, static_cast<uint32_t>(data.size()));
    PutLe16(h, 0x6000);  // 12:00:00
    PutLe16(h, 0x1C21);  // 1 January 1994
    h += '\x20';
    h += '\0';  // level 0
    h += static_cast<char>(name.size());
    h += name;
    PutLe16(h, codecs::Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    uint8_t sum = 0;
    for (unsigned char c : h) sum = static_cast<uint8_t>(sum + c);
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum);
    out += h + data;
  }
  return out + '\0';
}

std::string Describe(const Tree& tree) {
  std::string text;
  for (auto& [name, data] : tree) text += name + " (" + std::to_string(data.size()) + ") ";
  return text;
}

Tree ReadArchive(char kind, const std::string& archive) {
  Area out;
  std::string dest = out.Path("x");
  fs::create_directories(dest);
  switch (kind) {
    case 'Z': MustRun({"/usr/bin/unzip", "-q", archive, "-d", dest}, out.path); break;
    case 'J': MustRun({"/usr/bin/arj", "x", "-y", archive, dest + "/"}, out.path); break;
    case 'L': MustRun({"/usr/bin/lha", "xq", archive}, dest); break;
    case 'Q': MustRun({Dosbin("sqz"), "e", DosPath(archive)}, dest); break;
    default: MustRun({"/usr/bin/unar", "-q", "-D", "-o", dest, archive}, out.path); break;
  }
  Tree tree;
  for (auto& entry : fs::recursive_directory_iterator(dest)) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), dest).string();
    std::string data = out.Read("x/" + name);
    // lhasa shows the names of archives made on DOS in lower case.
    if (kind == 'L') std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    tree[name] = data;
  }
  return tree;
}

}  // namespace e2e
