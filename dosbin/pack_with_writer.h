// Packing with one of our own writers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "codecs/member.h"

namespace dosbin {

using Writer = std::function<bool(const std::string& archive, const std::vector<codecs::Member>& members,
                                  std::string* error)>;

// Packs the file specs into a new archive with one of our writers (which writes to a
// temporary file and renames it into place), the names in code page 437
// (dos_member_names.h), then with `move` removes what it packed.
// An archive of that name that exists already is left alone and the call fails.
int PackWithWriter(const std::string& tool, const std::string& format, const std::string& archiveWord,
                   const std::string& ext, std::vector<std::string> specs, bool move, const Writer& write);

}  // namespace dosbin
