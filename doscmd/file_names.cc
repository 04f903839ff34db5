#include "doscmd/file_names.h"

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace doscmd {

bool EndsInDirMark(const std::string& fileSpec) {
  return !fileSpec.empty() && (fileSpec.back() == '\\' || fileSpec.back() == ':');
}

bool IsDirectory(const std::string& dosPath) {
  uint8_t attributes = 0;
  return dos::GetAttributes(dosPath, &attributes) == 0 && (attributes & dos::kAttrDirectory);
}

std::vector<std::string> Operands(const std::vector<std::string>& args) {
  std::vector<std::string> operands;
  for (auto& a : args)
    if (a.empty() || a[0] != '/') operands.push_back(a);
  return operands;
}


std::string HostName(const std::string& dosPath) {
  std::string host = dos::ResolveHost(dosPath);
  return host.substr(host.rfind('/') + 1);
}

std::string Directory(const std::string& fileSpec) {
  std::string dir, name, ext;
  dos::SplitPath(fileSpec, &dir, &name, &ext);
  return dir;
}

std::string HostChild(const std::string& hostDir, const std::string& name) {
  return (hostDir == "/" ? "" : hostDir) + "/" + name;
}

}  // namespace doscmd
