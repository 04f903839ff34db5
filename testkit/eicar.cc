#include "testkit/eicar.h"

#include <cstdio>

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

}  // namespace testkit
