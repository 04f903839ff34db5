// The order in which an upload's kind is tested. Every test is made, in order, and the
// last that passes names the kind: a file that passes two tests (a PAK archive passes the
// ARC test too) is taken for the later one. The walk over the area and the single archive
// named on the command line test in two orders of their own.
#pragma once
#include <string>

namespace morvel {

// The upload as the tests take it: `path` for the tests that open the file, `dir` and
// `name` for the ARJ test, which looks at the stored name beside the file's own.
struct KindCandidate {
  std::string path, dir, name;
};

struct KindTest {
  char letter;
  bool (*passes)(const KindCandidate& upload);
};

// The walk over the area: ZIP before SQZ, so that a file that passes both is SQZ's.
extern const KindTest kWalkOrder[7];
// The single archive named on the command line: SQZ before ZIP, so that a file that
// passes both is ZIP's, as the single-archive conversion always took it.
extern const KindTest kSingleOrder[7];

// The letter of the last test of `order` that the upload passes; `none` when none does.
char IdentifyKind(const KindTest (&order)[7], const KindCandidate& upload, char none);

}  // namespace morvel
