#include "tests/archives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

namespace {

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out, central;
  for (auto& [name, data] : members) {
    uint32_t crc = codecs::Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    uint32_t offset = static_cast<uint32_t>(out.size());
    auto header = [&](std::string& h, bool isCentral) {
      Put32(h, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(h, 20);
      Put16(h, 10);  // version needed
      Put16(h, 0);   // flags
      Put16(h, 0);   // stored
      Put16(h, 0);   // time
      Put16(h, 0x21);  // date: 1 January 1980
      Put32(h, crc);
      Put32(h, static_cast<uint32_t>(data.size()));
      Put32(h, static_cast<uint32_t>(data.size()));
      Put16(h, static_cast<unsigned>(name.size()));
      Put16(h, 0);
      if (isCentral) {
        Put16(h, 0);
        Put16(h, 0);
        Put16(h, 0);
        Put32(h, 0);
        Put32(h, offset);
      }
      h += name;
    };
    header(out, false);
    out += data;
    header(central, true);
  }
  uint32_t centralAt = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(members.size()));
  Put16(out, static_cast<unsigned>(members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralAt);
  Put16(out, 0);
  return out;
}

std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (auto& [name, data] : members) {
    std::string h = "-lh0-";
    Put32(h, static_cast<uint32_t>(data.size()));
    Put32(h, static_cast<uint32_t>(data.size()));
    Put16(h, 0x6000);  // 12:00:00
    Put16(h, 0x1C21);  // 1 January 1994
    h += '\x20';
    h += '\0';  // level 0
    h += static_cast<char>(name.size());
    h += name;
    Put16(h, codecs::Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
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
