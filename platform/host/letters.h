// Letters as DOS names compare them: a-z and A-Z alike, every other byte as it is.
#pragma once
#include <string>

namespace dos {

// a-z to A-Z; no other byte changes.
std::string UpperCase(std::string text);

}  // namespace dos
