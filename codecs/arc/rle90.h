// ARC's run-length packing ("packed", and the first stage of "crunched"): a run of three
// or more equal bytes becomes the byte, 0x90 and the run length; a literal 0x90 becomes
// 0x90 0x00.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

std::string Rle90Pack(const uint8_t* data, size_t size);

}  // namespace codecs
