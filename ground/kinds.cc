#include "ground/kinds.h"

namespace morvel {

namespace {

constexpr ArchiveKind kKinds[] = {
    {'Z', "ZIP", MemberCheck::kCrc32}, {'Q', "SQZ", MemberCheck::kCrc32},
    {'A', "ARC", MemberCheck::kCrc16}, {'K', "PAK", MemberCheck::kCrc16},
    {'L', "LZH", MemberCheck::kCrc16}, {'J', "ARJ", MemberCheck::kCrc32},
    {'O', "ZOO", MemberCheck::kCrc16},
};

}  // namespace

const ArchiveKind* FindKind(char letter) {
  for (const ArchiveKind& kind : kKinds)
    if (kind.letter == letter) return &kind;
  return nullptr;
}

std::string KindExtension(char kind) {
  const ArchiveKind* row = FindKind(kind);
  return row ? row->extension : "";
}

bool IsKindLetter(char kind) { return FindKind(kind) != nullptr; }

}  // namespace morvel
