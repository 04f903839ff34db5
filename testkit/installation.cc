#include "testkit/installation.h"

#include <filesystem>

#include "testkit/built_programs.h"
#include "testkit/eicar.h"

namespace testkit {

std::map<std::string, std::string> Install(const ScratchDir& area, const std::string& config) {
  std::filesystem::create_directories(area.Path("bin"));
  std::filesystem::create_directories(area.Path("files"));
  std::filesystem::create_symlink(Morvel(), area.Path("bin/morvel"));
  if (!config.empty()) area.Write("bin/MORVEL.MVX", config);
  area.Write("EICAR.NDB", EicarDatabase());
  return {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}};
}

}  // namespace testkit
