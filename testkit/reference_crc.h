// CRC-16/ARC (reflected, polynomial 0xA001, start 0) computed bit by bit, apart from the
// table of codecs/crc.cc: what the writers' tests check stored CRCs against.
#pragma once
#include <cstdint>
#include <string>

namespace testkit {

uint16_t ReferenceCrc16(const std::string& data);

}  // namespace testkit
