// lhasa shows a name without small letters from an MS-DOS archive in small letters: the
// members it unpacked get the names stored in the archive's headers back.
#pragma once
#include <string>

namespace dosbin {

// Renames what lha left in `staging` to the stored names of `archive`; says so when the
// headers cannot be read (the names then stay as lha wrote them).
void RestoreLzhNames(const std::string& archive, const std::string& staging);

}  // namespace dosbin
