// Member names as the DOS formats (LZH, ZOO, ARC, PAK, SQZ) store them: in code page 437.
// The host's names are UTF-8; a name with a character that code page 437 lacks, or one that
// is no UTF-8 (the code page's own bytes, as lha leaves them), is stored as it stands.
#pragma once
#include <vector>

#include "codecs/member.h"

namespace dosbin {

void NamesForDos(std::vector<codecs::Member>* members);

}  // namespace dosbin
