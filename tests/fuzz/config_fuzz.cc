// libFuzzer target: any configuration file, line by line and read whole from disk, leaves
// every setting within its length and every list within its 500 entries of 76 characters.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/host/dos_error.h"
#include "run/configuration.h"
#include "testkit/scratch_dir.h"

namespace {

const std::string& Dir() {
  static const testkit::ScratchDir dir;
  return dir.path;
}

void CheckList(const morvel::ConfigList& list) {
  if (list.Count() > 500) abort();
  for (int i = 1; i <= list.Count(); ++i)
    if (list[i].size() > 76) abort();
}

void CheckState() {
  using morvel::S;
  if (S.FileListPath.size() > 255 || S.HeaderFile.size() > 70 || S.ScanCommand.size() > 75 ||
      S.NoVirusText.size() > 80 || S.PackingText.size() > 50 || S.HeaderLabel.size() > 70)
    abort();
  if (S.ConfiguredKind && std::string("AJKLOQZ").find(S.ConfiguredKind) == std::string::npos) abort();
  if (S.HeaderFound && S.HeaderFile.find("[Not Found]") != std::string::npos) abort();
  for (auto* list : {&morvel::Lists.AddList, &morvel::Lists.KillList, &morvel::Lists.TempCommandList,
                     &morvel::Lists.SkipPatternList, &morvel::Lists.SkipNameList})
    CheckList(*list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The A and H keys open the files they name: keep the fuzzer away from devices.
  std::string upper = bytes;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  for (const char* risky : {"DEV", "PROC", "SYS"})
    if (upper.find(risky) != std::string::npos) return 0;
  static bool once = [] {
    screen::InitForTest();
    return true;
  }();
  (void)once;

  morvel::ResetProgramState();
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    morvel::ApplyConfigurationLine(bytes.substr(start, end - start));
    start = end + 1;
  }
  CheckState();

  morvel::ResetProgramState();
  std::ofstream(Dir() + "/MORVEL.MVX", std::ios::binary | std::ios::trunc) << bytes;
  std::string home = "C:" + Dir() + "/";
  std::replace(home.begin(), home.end(), '/', '\\');
  morvel::S.HomeDir = home;
  try {
    morvel::ReadConfiguration();
  } catch (const dos::ProgramExit&) {
    abort();  // a file that exists and can be read is never an input/output error
  }
  CheckState();
  return 0;
}
