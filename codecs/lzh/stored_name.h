// A member name taken apart for an archive header: its directory parts and its
// last part. Both '/' and '\' separate parts.
#pragma once
#include <string>
#include <vector>

namespace codecs {

struct StoredName {
  std::vector<std::string> directories;  // leading parts, outermost first
  std::string last;                      // the file's (or directory's) own name
};

// Splits name. Fails on names that are empty, absolute, carry a drive letter,
// or contain empty, "." or ".." parts: an archive must not hold such a name.
bool SplitStoredName(const std::string& name, StoredName* result, std::string* error);

}  // namespace codecs
