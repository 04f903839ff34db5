// Test support for ARC and PAK: reads an archive back with the independent readers
// installed on this machine (nomarch, unar, lsar) and tells what differs from what was
// written. Programs, files and dates come from codecs/test_support.h and codecs/member.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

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

}  // namespace codecs
