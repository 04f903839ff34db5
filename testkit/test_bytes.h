// Bytes that are the same on every run of a test. The same seed gives the same bytes,
// and a shorter result is the start of a longer one.
#pragma once
#include <cstddef>
#include <string>

namespace testkit {

// Words with spaces and CR LF line breaks, shaped like a text file.
std::string Text(size_t size, unsigned seed = 1);
// Bytes that do not compress.
std::string Noise(size_t size, unsigned seed = 1);
// A real text: the GPL 3 from /usr/share/common-licenses, or Text where there is none.
std::string RealText();

}  // namespace testkit
