// Writes PAK archives (NoGate PAK 2.x): ARC's member records and end marker, then PAK's
// extended records, the archive banner among them, closed by FE 00. See PAK_FORMAT.md.
#pragma once
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

// The extended records that follow the end marker: the banner (none when empty) and FE 00.
std::string PakTrailer(const std::string& banner);

// The same members and rules as WriteArcArchive; banner empty for none.
bool WritePakArchive(const std::string& path, const std::vector<Member>& members,
                     const std::string& banner, std::string* error);

// Replaces the banner of an existing PAK (or ARC) archive, empty to remove it, keeping its
// members and other extended records; rewrites the file atomically.
bool SetPakBanner(const std::string& path, const std::string& banner, std::string* error);

}  // namespace codecs
