// Real archives of the era that come from other projects' test sets are kept out of the
// repository (each format's SAMPLES.md says where each comes from); cmake
// -DMORVEL_SAMPLES=<dir> names the directory that holds them, one subdirectory a format.
#pragma once
#include <string>

namespace testkit {

// The format's subdirectory; empty when none was named: tests over them skip.
std::string SamplesDir(const std::string& format);

}  // namespace testkit
