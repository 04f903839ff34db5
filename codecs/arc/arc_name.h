// The name an ARC (or PAK) member header holds: a DOS 8.3 name in upper case.
#pragma once
#include <string>

namespace codecs {

// The member name as ARC stores it ("READ.ME" for "read.me"), or false with a text that
// names the member when ARC cannot hold it: a directory part, an empty or over-long base
// or extension, a second dot, a character DOS does not allow, or a device name.
bool ArcStoredName(const std::string& name, std::string* stored, std::string* error);

}  // namespace codecs
