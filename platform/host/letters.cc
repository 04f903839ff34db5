/*
 * Folds ASCII letters only, byte by byte, whatever the locale.
 */
#include "platform/host/letters.h"

namespace dos {

std::string UpperCase(std::string text) {
  for (auto& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace dos
