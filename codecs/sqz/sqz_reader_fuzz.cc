// libFuzzer target: any bytes given to the SQZ reader must give an answer, never a crash, a
// hang or a file outside the destination. Built with -DMORVEL_FUZZ=ON and clang.
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/sqz/sqz_reader.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/sqz-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) abort();
    return std::string(name);
  }();
  return dir;
}

void RemoveBelow(const std::string& dir) {
  nftw(dir.c_str(),
       [](const char* p, const struct stat*, int, struct FTW* f) { return f->level > 0 ? remove(p) : 0; }, 16,
       FTW_DEPTH | FTW_PHYS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<codecs::SqzEntry> entries;
  std::string error;
  if (!codecs::TestSqzBytes(bytes, &entries, &error)) {
    if (error.empty()) abort();
    return 0;
  }
  for (const codecs::SqzEntry& e : entries)
    if (e.dataOffset > size || e.compressedSize > size - e.dataOffset) abort();

  // A whole archive: extract it and check that everything landed inside the destination.
  const std::string& work = WorkDir();
  std::string archive = work + "/in.sqz", dest = work + "/dest";
  std::ofstream(archive, std::ios::binary) << bytes;
  mkdir(dest.c_str(), 0755);
  std::vector<codecs::Member> extracted;
  codecs::ExtractSqzArchive(archive, dest, &extracted, &error);
  for (const codecs::Member& m : extracted) {
    if (m.hostPath != dest + "/" + m.name || m.name.empty() || m.name[0] == '/') abort();
    std::string part;
    for (char c : m.name + "/") {
      if (c != '/') {
        part += c;
        continue;
      }
      if (part.empty() || part == "." || part == "..") abort();
      part.clear();
    }
  }
  RemoveBelow(dest);
  rmdir(dest.c_str());
  unlink(archive.c_str());
  // Nothing may be left beside the destination.
  if (rmdir(work.c_str()) != 0) abort();
  mkdir(work.c_str(), 0700);
  return 0;
}
