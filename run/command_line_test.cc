#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ground/state.h"
#include "platform/dos/dos_env.h"

namespace morvel {
namespace {

// The target kind and the sound, from the parameters and the configuration's T line.
TEST(CommandLine, TargetKindAndSound) {
  struct Case {
    std::vector<std::string> params;  // after the program's own path
    char configured;
    char kind;
    bool sound;
  } cases[] = {
      {{}, 0, 'L', false},
      {{}, 'Z', 'Z', false},
      {{"a"}, 'Z', 'A', false},                        // parameter 1 over the configuration
      {{"UP.ZIP"}, 'Z', 'L', false},                   // one archive: LZH unless parameter 2 says
      {{"UP.ZIP", "j"}, 0, 'J', false},
      {{"UP.ZIP", "sound"}, 'A', 'L', true},
      {{"UP.ZIP", "zip", "S"}, 0, 'Z', true},
      {{"UP.ZIP", "x", "no"}, 0, 'L', false},
      {{"o", "b", "c", "d", "e", "f"}, 0, 'O', false},  // six parameters name no archive
  };
  for (const Case& c : cases) {
    ResetProgramState();
    std::vector<std::string> params = {"MORVEL"};
    params.insert(params.end(), c.params.begin(), c.params.end());
    dos::SetParamsForTest(params);
    S.ConfiguredKind = c.configured;
    ChooseTargetKind();
    std::string shown = c.params.empty() ? "(none)" : c.params[0];
    EXPECT_EQ(S.TargetKind, c.kind) << shown;
    EXPECT_EQ(S.SoundOn, c.sound) << shown;
  }
  dos::SetParamsForTest({});
}

// Which command lines walk the area, and which name one archive.
TEST(CommandLine, WalkOrOneArchive) {
  struct Case {
    std::vector<std::string> params;
    bool walks, single;
  } cases[] = {
      {{}, true, false},
      {{"q"}, true, false},
      {{"Z", "X", "S"}, true, false},
      {{"ZIP"}, false, true},
      {{"UP.ZIP", "a", "s", "d", "e"}, false, true},
      {{"z", "b", "c", "d", "e", "f"}, false, false},  // six parameters: nothing is treated
  };
  for (const Case& c : cases) {
    std::vector<std::string> params = {"MORVEL"};
    params.insert(params.end(), c.params.begin(), c.params.end());
    dos::SetParamsForTest(params);
    std::string shown = c.params.empty() ? "(none)" : c.params[0];
    EXPECT_EQ(WalksArea(), c.walks) << shown;
    EXPECT_EQ(NamesSingleArchive(), c.single) << shown;
  }
  dos::SetParamsForTest({});
}

}  // namespace
}  // namespace morvel
