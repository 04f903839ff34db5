#include "drivers/unpack_stops.h"

namespace morvel {

std::string UnpackStopReason(uint16_t code) {
  switch (code) {
    case 8: return "stopped at the disk's free-space reserve";
    case 9: return "abandoned, it expands beyond the allowed ratio";
    default: return "";
  }
}

}  // namespace morvel
