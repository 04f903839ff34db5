// The archive kinds, one row each: the letter that names a kind on the command line and in
// the configuration, the extension its archives get (also the name the screen, the log
// and the summary show), and the check its headers keep of each member. Adding a kind, or
// changing one, is one row here and its rows in drivers/ (unpack, pack) and identify/.
#pragma once
#include <string>

namespace morvel {

enum class MemberCheck { kCrc16, kCrc32 };

struct ArchiveKind {
  char letter;
  const char* extension;
  MemberCheck check;
};

// The row of a kind letter; nullptr for any other letter.
const ArchiveKind* FindKind(char letter);
// The extension of a kind letter ("" for others).
std::string KindExtension(char kind);
bool IsKindLetter(char kind);

}  // namespace morvel
