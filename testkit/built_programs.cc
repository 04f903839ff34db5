#include "testkit/built_programs.h"

#include <algorithm>

namespace testkit {

std::string BuildDir() { return MORVEL_BUILD_DIR; }
std::string Morvel() { return BuildDir() + "/morvel"; }
std::string Dosbin(const std::string& name) { return BuildDir() + "/dosbin/" + name; }

std::string DosPath(const std::string& host) {
  std::string dos = "C:" + host;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::transform(dos.begin(), dos.end(), dos.begin(), ::toupper);
  return dos;
}

}  // namespace testkit
