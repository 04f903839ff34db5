#include "ground/helpers.h"

#include "platform/dos/dos_file.h"
#include "platform/host/letters.h"

namespace morvel {

namespace {

bool Opens(const std::string& name, int (*open)(dos::DosFile&, const std::string&)) {
  if (name.empty()) return false;
  dos::DosFile file;
  if (open(file, name) != 0) return false;
  dos::CloseUnwritten(file);
  return true;
}

}  // namespace

bool FileExists(const std::string& name) { return Opens(name, dos::OpenReadWrite); }

bool FileReadable(const std::string& name) { return Opens(name, dos::OpenRead); }

std::string AddBackslash(const std::string& text) {
  if (!text.empty() && text.back() == '\\') return text;
  return text + "\\";
}

std::string StripBackslash(const std::string& text) {
  if (!text.empty() && text.back() == '\\') return text.substr(0, text.size() - 1);
  return text;
}

std::string UpperCase(const std::string& text) { return dos::UpperCase(text); }

std::string TrimLeft(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

std::string ConfigValue(const std::string& line) {
  return line.empty() ? "" : TrimLeft(line.substr(1));
}

std::string PadName(const std::string& text) {
  return text.size() >= 13 ? text : text + std::string(13 - text.size(), ' ');
}

std::string RightAligned(long long number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace morvel
