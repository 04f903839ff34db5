#include "codecs/lzh/stored_name.h"

namespace codecs {

bool SplitStoredName(const std::string& name, StoredName* result, std::string* error) {
  result->directories.clear();
  result->last.clear();
  std::string trimmed = name;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  if (trimmed.empty()) {
    *error = "empty member name \"" + name + "\"";
    return false;
  }
  if (trimmed.front() == '/' || trimmed.front() == '\\' || (trimmed.size() >= 2 && trimmed[1] == ':')) {
    *error = "member name \"" + name + "\" is not a relative path";
    return false;
  }
  std::vector<std::string> parts(1);
  for (char c : trimmed) {
    if (c == '/' || c == '\\') parts.emplace_back();
    else parts.back() += c;
  }
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") {
      *error = "member name \"" + name + "\" has an empty, \".\" or \"..\" part";
      return false;
    }
  }
  result->last = parts.back();
  parts.pop_back();
  result->directories = std::move(parts);
  return true;
}

}  // namespace codecs
