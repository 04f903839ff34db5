// The archive kinds, one row each: the letter that names a kind on the command line and in
// the configuration, the extension its archives get (also the name the screen, the log
// and the summary show), the archivers its drivers start (as their command tails spell
// them), whether its archives hold directories, the check its headers keep of each member
// and how its archiver attaches the header file. Adding a kind, or changing one, is one
// row here and its rows in drivers/ (unpack, pack) and identify/ (the two test orders).
#pragma once
#include <string>

namespace morvel {

enum class MemberCheck { kCrc16, kCrc32 };
// How the archiver attaches the configuration's header file: as the archive's comment, as
// its banner, or not at all.
enum class HeaderWay { kNone, kComment, kBanner };

struct ArchiveKind {
  char letter;
  const char* extension;
  // The programs the unpack and the pack drivers start: DOS does not tell case apart, so
  // "arj" and "ARJ" start one program; each is spelt as its command tail always was.
  const char* unpackTool;
  const char* packTool;
  // Whether a member keeps the directory it lies in (ARC and PAK keep names only).
  bool holdsDirectories;
  MemberCheck check;
  HeaderWay header;
};

// The row of a kind letter; nullptr for any other letter.
const ArchiveKind* FindKind(char letter);
// The extension of a kind letter ("" for others).
std::string KindExtension(char kind);
bool IsKindLetter(char kind);

}  // namespace morvel
