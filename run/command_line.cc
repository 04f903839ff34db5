#include "run/command_line.h"

#include "ground/helpers.h"
#include "ground/kinds.h"
#include "ground/state.h"
#include "platform/dos/dos_env.h"

namespace morvel {

namespace {

char FirstLetter(const std::string& text) { return text.empty() ? ' ' : UpperCase(text)[0]; }

}  // namespace

bool NamesKind(const std::string& param) {
  return param.size() == 1 && IsKindLetter(UpperCase(param)[0]);
}

bool WalksArea() {
  return dos::ParamCount() == 0 || (dos::ParamCount() <= 5 && NamesKind(dos::ParamStr(1)));
}

bool NamesSingleArchive() {
  return dos::ParamCount() >= 1 && dos::ParamCount() <= 5 && !NamesKind(dos::ParamStr(1));
}

std::string FirstParam() { return UpperCase(dos::ParamStr(1)); }

void ChooseTargetKind() {
  char kind = IsKindLetter(S.ConfiguredKind) ? S.ConfiguredKind : 'L';
  if (NamesKind(FirstParam())) kind = FirstParam()[0];
  if (NamesSingleArchive()) {
    kind = 'L';
    if (dos::ParamCount() >= 2) {
      if (dos::ParamCount() >= 3 && FirstLetter(dos::ParamStr(3)) == 'S') S.SoundOn = true;
      char named = FirstLetter(dos::ParamStr(2));
      if (IsKindLetter(named)) kind = named;
      if (named == 'S') S.SoundOn = true;
    }
  }
  S.TargetKind = kind;
}

}  // namespace morvel
