#include "platform/dos/dos_env.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"
#include "platform/host/host_env.h"
#include "platform/host/letters.h"

namespace dos {

namespace {

std::vector<std::string>& Params() {
  static std::vector<std::string> params;
  return params;
}

std::vector<std::string>& HostParams() {
  static std::vector<std::string> params;
  return params;
}

std::string Param(const std::vector<std::string>& params, int index) {
  if (index < 0 || index >= static_cast<int>(params.size())) return "";
  return params[index];
}

std::string AbsoluteDir(const std::string& dir) {
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real)) return real;
  return dir;
}

// The directory the program was started from, as the shell found it.
std::string StartedFrom(const std::string& argv0) {
  if (argv0.find('/') != std::string::npos) {
    std::string dir = argv0.substr(0, argv0.rfind('/'));
    return AbsoluteDir(dir.empty() ? "/" : dir);
  }
  for (const std::string& dir : HostPathDirs())
    if (IsHostExecutable(dir + "/" + argv0)) return AbsoluteDir(dir);
  return "";
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  auto& params = Params();
  params.clear();
  HostParams().assign(argv, argv + argc);
  std::string argv0 = argc > 0 ? argv[0] : "";
  std::string dir = StartedFrom(argv0);
  std::string name = argv0.substr(argv0.rfind('/') + 1);
  if (dir.empty()) {
    params.push_back("");
  } else {
    std::string dosDir = HostToDos(dir);
    if (dosDir.back() != '\\') dosDir += '\\';
    params.push_back(dosDir + UpperCase(name));
  }
  for (int i = 1; i < argc; ++i) params.push_back(ParamToDos(argv[i]));
}

void SetParamsForTest(const std::vector<std::string>& params) { Params() = HostParams() = params; }

int ParamCount() { return Params().empty() ? 0 : static_cast<int>(Params().size()) - 1; }

std::string ParamStr(int index) { return Param(Params(), index); }

std::string HostParamStr(int index) { return Param(HostParams(), index); }

std::string ExecutableDir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = 0;
  std::string path = buffer;
  return path.substr(0, path.rfind('/'));
}

std::string ComSpecValue() {
  bool found;
  std::string value = GetEnv("COMSPEC", &found);
  if (found) return value;
  std::string dir = OwnDrive(HostToDos(ExecutableDir()));
  return dir + (dir.back() == '\\' ? "" : "\\") + "DOSCMD";
}

}  // namespace dos
