#include "ground/kinds.h"

namespace morvel {

namespace {

constexpr ArchiveKind kKinds[] = {
    {'Z', "ZIP", MemberCheck::kCrc32, HeaderWay::kComment},
    {'Q', "SQZ", MemberCheck::kCrc32, HeaderWay::kNone},
    {'A', "ARC", MemberCheck::kCrc16, HeaderWay::kNone},
    {'K', "PAK", MemberCheck::kCrc16, HeaderWay::kBanner},
    {'L', "LZH", MemberCheck::kCrc16, HeaderWay::kNone},
    {'J', "ARJ", MemberCheck::kCrc32, HeaderWay::kComment},
    {'O', "ZOO", MemberCheck::kCrc16, HeaderWay::kComment},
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
