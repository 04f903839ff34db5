// Telling an archive's format from its own bytes: seven yes/no tests and the method
// level of an LZH archive. Each test opens the file itself, in the default file mode
// (read and write), reads a few bytes at fixed places and closes it again.
#pragma once
#include <cstdint>
#include <string>

namespace morvel {

bool IsZipArchive(const std::string& path);
bool IsSqzArchive(const std::string& path);
bool IsZooArchive(const std::string& path);
bool IsLzhArchive(const std::string& path);
bool IsArcArchive(const std::string& path);
bool IsPakArchive(const std::string& path);
bool IsArjArchive(const std::string& dir, const std::string& name);
int16_t LzhMethodLevel(const std::string& path);
// Whether the tests can open the file at all (they say so on the screen when not).
bool CanBeTested(const std::string& path);

std::string ReadArjStoredName(const std::string& path);
int32_t DigitValue(const std::string& text);

}  // namespace morvel
