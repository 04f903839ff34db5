// unzip (Debian's, which has no -O) shows the names of members without the UTF-8 flag in
// Latin-1, box characters as '+' and '-'; a ZIP made on DOS holds them in code page 437.
// The members it unpacked get the names their stored bytes mean in the code page.
#pragma once
#include <string>

namespace dosbin {

// Renames what unzip left in `staging` from `archive` (the members as its central
// directory lists them, or its local headers when that is out of place) to the members' host names where unzip showed a name otherwise than stored
// (it converts the names of archives made on DOS only), each part of a path on its own,
// deepest first, without following links. Nothing is done, and unzip is not asked, when no member without
// the flag has a byte of 0x80 or more in its name. False, with *error, when unzip's list
// does not match the directory or two names unzip made alike mean different names.
bool RestoreZipNames(const std::string& archive, const std::string& staging, std::string* error);

}  // namespace dosbin
