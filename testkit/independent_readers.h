// Archives read back by readers that are not ours (Info-ZIP, arj, lhasa, nomarch, unar,
// lsar) and compared with what was written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/sample_tree.h"

namespace testkit {

// ARC and PAK: each member as written.
struct ExpectedMember {
  std::string storedName;  // as the archive holds it, e.g. "READ.ME"
  std::string data;
  uint32_t dosDateTime = 0;
};

// Each returns an empty string when the reader gives back every member, in order, byte for
// byte under its name with its date; otherwise what went wrong. Times are compared as UTC,
// so callers set TZ=UTC first.
std::string CheckWithNomarch(const std::string& archive, const std::vector<ExpectedMember>& members,
                             const std::string& scratchDir);
std::string CheckWithUnar(const std::string& archive, const std::vector<ExpectedMember>& members,
                          const std::string& scratchDir);
std::string CheckWithLsar(const std::string& archive, const std::vector<ExpectedMember>& members);

// Extracts `archive` of `kind` (the letters of sample_tree.h) with a reader that is not
// ours where one exists, and answers the files found (directories left out).
Tree ReadArchive(char kind, const std::string& archive);

}  // namespace testkit
