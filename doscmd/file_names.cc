#include "doscmd/file_names.h"

#include "doscmd/parse.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"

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


int Refuse(const Streams& io, const std::string& message) {
  Say(io, message);
  return dos::kInvalidFunction;
}

std::string ErrorText(int error) {
  switch (error) {
    case dos::kFileNotFound: return "File not found";
    case dos::kPathNotFound: return "Path not found";
    case dos::kTooManyOpenFiles: return "Too many open files";
    case dos::kAccessDenied: return "Access denied";
    case dos::kBadDrive: return "Invalid drive";
    case dos::kCurrentDir: return "Attempt to remove current directory";
    case dos::kNotSameDevice: return "Not same device";
    case dos::kDiskRead: return "Read fault";
    case dos::kDiskWrite: return "Insufficient disk space";
    default: return "Error " + std::to_string(error);
  }
}

int ExpandSpec(const std::string& fileSpec, uint8_t mask, std::vector<Match>* matches) {
  matches->clear();
  std::string pattern = fileSpec;
  if (EndsInDirMark(pattern)) pattern += "*.*";
  else if (!HasWildcard(pattern) && IsDirectory(pattern)) pattern += "\\*.*";
  std::string dir = Directory(pattern);
  dos::SearchRec search;
  int error = dos::FindFirst(pattern, mask, search);
  if (error == dos::kNoMoreFiles) return dos::kFileNotFound;
  if (error) return error;
  for (; error == 0; error = dos::FindNext(search)) {
    Match m;
    m.dos = dir + search.entry.name;
    // The listing knows the host's spelling; resolving the name again would find the same.
    m.hostName = search.entry.hostName.empty() ? HostName(m.dos) : search.entry.hostName;
    m.entry = search.entry;
    matches->push_back(m);
  }
  return 0;
}

}  // namespace doscmd
