// libFuzzer target: any bytes given to the SQZ reader must give an answer, never a crash, a
// hang or a file outside the destination. Built with -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/sqz/sqz_reader.h"
#include "platform/host/host_file.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string made = dos::MakeTempDirectory("sqz-fuzz-");
    if (made.empty()) abort();
    return made;
  }();
  return dir;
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
  std::filesystem::create_directory(dest);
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
  std::error_code ec;
  std::filesystem::remove_all(dest, ec);
  std::filesystem::remove(archive, ec);
  // Nothing may be left beside the destination.
  if (!std::filesystem::remove(work, ec)) abort();
  std::filesystem::create_directory(work, ec);
  return 0;
}
