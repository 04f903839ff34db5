// ARC's own unpacker (arc 5.21) for plain ARC archives, the fast way in for PKPAK,
// PKUNPAK and PAK.
#pragma once
#include <string>

namespace dosbin {

// True when arc restored every member of a plain archive as listed, with the dates of
// its headers; otherwise the staging directory is left empty for another engine.
bool ArcInto(const std::string& archive, const std::string& staging);

}  // namespace dosbin
