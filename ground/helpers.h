// Text and file helpers that several parts of the program share.
#pragma once
#include <string>

namespace morvel {

// True when a file of that name can be opened for reading and writing.
bool FileExists(const std::string& name);
// True when a file of that name can be opened for reading: enough for a file that is only
// ever read (a header or a file added to every archive), which may be read-only.
bool FileReadable(const std::string& name);
std::string AddBackslash(const std::string& text);
std::string StripBackslash(const std::string& text);
std::string UpperCase(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string ConfigValue(const std::string& line);
std::string PadName(const std::string& text);  // blanks up to 13 characters

// A number right-aligned in a field of `width` blanks; a wider number is written whole.
std::string RightAligned(long long number, int width);

}  // namespace morvel
