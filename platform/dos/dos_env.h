// The environment and the command line as DOS gives them to a program.
#pragma once
#include <string>
#include <vector>

namespace dos {

// Records argv once at start-up: parameter 0 becomes the DOS path of the program as it
// was started (a link keeps its own directory), parameters holding '/' get DOS form.
void SetCommandLine(int argc, char** argv);
int ParamCount();
std::string ParamStr(int index);  // 0 is the program's own path; past the count: empty
// The parameter as the host gave it, before any DOS form ("/?" stays "/?").
std::string HostParamStr(int index);
// Test seam: parameters as DOS would hand them over, parameter 0 included.
void SetParamsForTest(const std::vector<std::string>& params);

// The host directory of the running executable itself (links followed).
std::string ExecutableDir();

// COMSPEC, or the DOS path of the doscmd beside this executable when there is none.
std::string ComSpecValue();

}  // namespace dos
