#include "ground/kinds.h"

namespace morvel {

namespace {

constexpr ArchiveKind kKinds[] = {
    {'Z', "ZIP", "pkunzip", "PKzip", true, MemberCheck::kCrc32, HeaderWay::kComment},
    {'Q', "SQZ", "sqz", "sqz", true, MemberCheck::kCrc32, HeaderWay::kNone},
    {'A', "ARC", "pkunpak", "PKpak", false, MemberCheck::kCrc16, HeaderWay::kNone},
    {'K', "PAK", "pak", "PAK", false, MemberCheck::kCrc16, HeaderWay::kBanner},
    {'L', "LZH", "lha", "lha", true, MemberCheck::kCrc16, HeaderWay::kNone},
    {'J', "ARJ", "arj", "ARJ", true, MemberCheck::kCrc32, HeaderWay::kComment},
    {'O', "ZOO", "zoo", "zoo", true, MemberCheck::kCrc16, HeaderWay::kComment},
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
