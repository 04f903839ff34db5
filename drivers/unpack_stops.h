// The exit codes of an archiver stand-in that stopped an unpack on its own limits (dosbin's
// unpack guard: 8 the disk's free-space reserve reached, 9 an archive that expands beyond
// the ratio allowed), in words for the run log.
#pragma once
#include <cstdint>
#include <string>

namespace morvel {

// The words for `code`, or "" when it is not one of these.
std::string UnpackStopReason(uint16_t code);

}  // namespace morvel
