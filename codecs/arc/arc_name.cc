#include "codecs/arc/arc_name.h"

#include <cstring>

namespace codecs {

namespace {

// Characters DOS accepts in a file name besides letters and digits; bytes above 127 are
// code page characters and allowed too.
bool IsDosNameChar(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsDeviceName(const std::string& base) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : kDevices)
    if (base == device) return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0))
    return base[3] >= '1' && base[3] <= '9';
  return false;
}

}  // namespace

bool ArcStoredName(const std::string& name, std::string* stored, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = "member \"" + name + "\": " + why;
    return false;
  };
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos)
    return fail("ARC archives hold no directories, so a name with a directory part cannot be stored");
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
  if (ext.find('.') != std::string::npos) return fail("not a DOS 8.3 name (more than one dot)");
  if (base.empty() || base.size() > 8) return fail("not a DOS 8.3 name (the base must have 1 to 8 characters)");
  if (ext.size() > 3) return fail("not a DOS 8.3 name (the extension must have at most 3 characters)");
  if (dot != std::string::npos && ext.empty()) return fail("not a DOS 8.3 name (empty extension after the dot)");
  for (char c : base + ext)
    if (!IsDosNameChar(static_cast<unsigned char>(c)))
      return fail(std::string("not a DOS 8.3 name (character '") + c + "' is not allowed)");
  if (IsDeviceName(base)) return fail("not a DOS file name (" + base + " is a device)");
  *stored = ext.empty() ? base : base + "." + ext;
  return true;
}

}  // namespace codecs
