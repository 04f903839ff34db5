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

}  // namespace
}  // namespace morvel
