// The bytes of one ZIP member, for the methods this project expands itself: stored (0),
// reduced (2 to 5), which the unzip on the host cannot do, and deflated (8, with zlib's
// inflate), for archives that unzip refuses as a whole.
#pragma once
#include <string>
#include <string_view>

#include "codecs/zip/zip_directory.h"

namespace codecs {

// The name of a ZIP compression method as a text tells it ("shrink", "reduce 3",
// "deflate"), or "method N" for one without a name here.
std::string ZipMethodName(uint16_t method);

// The member's bytes from `archive` (the bytes ReadZipDirectory read `entry` from),
// checked against its size and CRC-32. False, with a text naming the member, for an
// encrypted member, another method, damaged data or a CRC that does not match.
bool ReadZipMember(std::string_view archive, const ZipEntry& entry, std::string* data, std::string* error);

// Raw deflate data (no zlib wrapper) expanded into exactly `originalSize` bytes. False,
// with a text, for damaged data, another size, or a size more than deflate can give.
bool Inflate(std::string_view packed, uint32_t originalSize, std::string* data, std::string* error);

}  // namespace codecs
