// libFuzzer target: any bytes given to the ARC header reader must give an answer, never a
// crash or a hang, and a member it lists must lie inside the archive. Built with
// -DMORVEL_FUZZ=ON and clang.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/arc/arc_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<codecs::ArcEntry> entries;
  if (!codecs::ReadArcDirectory(in, &entries)) return 0;
  uint64_t packed = 0;
  for (auto& entry : entries) packed += entry.packedSize;
  if (packed > size) abort();
  codecs::IsPlainArc(entries);
  return 0;
}
