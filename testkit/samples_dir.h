// Real archives of the era that come from other projects' test sets are kept out of the
// repository (each format's SAMPLES.md says where each comes from); cmake
// -DMORVEL_SAMPLES=<dir> names the directory that holds them (without it, shared/samples
// beside the clone, where CI puts it, when it is there): a subdirectory for each format or
// for each project the archives come from.
#pragma once
#include <string>

namespace testkit {

// The directory `below` ("arc", "fragglet/lhasa/test/archives") in it; empty when none was
// named: tests over them skip.
std::string SamplesDir(const std::string& below);

}  // namespace testkit
