#include "identify/kind_orders.h"

#include "identify/signatures.h"

namespace morvel {

namespace {

bool Zip(const KindCandidate& u) { return IsZipArchive(u.path); }
bool Sqz(const KindCandidate& u) { return IsSqzArchive(u.path); }
bool Arj(const KindCandidate& u) { return IsArjArchive(u.dir, u.name); }
bool Arc(const KindCandidate& u) { return IsArcArchive(u.path); }
bool Pak(const KindCandidate& u) { return IsPakArchive(u.path); }
bool Zoo(const KindCandidate& u) { return IsZooArchive(u.path); }
bool Lzh(const KindCandidate& u) { return IsLzhArchive(u.path); }

}  // namespace

const KindTest kWalkOrder[7] = {{'Z', Zip}, {'Q', Sqz}, {'J', Arj}, {'A', Arc},
                                {'K', Pak}, {'O', Zoo}, {'L', Lzh}};
const KindTest kSingleOrder[7] = {{'Q', Sqz}, {'Z', Zip}, {'J', Arj}, {'A', Arc},
                                  {'K', Pak}, {'O', Zoo}, {'L', Lzh}};

char IdentifyKind(const KindTest (&order)[7], const KindCandidate& upload, char none) {
  char kind = none;
  for (const KindTest& test : order)
    if (test.passes(upload)) kind = test.letter;
  return kind;
}

}  // namespace morvel
