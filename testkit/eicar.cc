#include "testkit/eicar.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "testkit/built_programs.h"

namespace testkit {

std::string Eicar() {
  // Built from pieces so that this source file is no test virus itself.
  return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-" + "ANTIVIRUS-TEST-FILE!$H+H*";
}

std::string EicarDatabase() {
  std::string hex;
  char buffer[3];
  for (unsigned char c : Eicar()) {
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    hex += buffer;
  }
  return "Morvel-Test-Eicar:0:0:" + hex + "\n";
}

std::string EicarDatabaseFile() {
  std::string path = BuildDir() + "/eicar-test.ndb";
  if (std::filesystem::exists(path)) return path;
  // Tests run side by side: each writes its own copy and renames it into place.
  std::string own = path + "." + std::to_string(std::random_device{}());
  std::ofstream(own) << EicarDatabase();
  std::filesystem::rename(own, path);
  return path;
}

}  // namespace testkit
