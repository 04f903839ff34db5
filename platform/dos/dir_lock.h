// One run at a time in a directory: an exclusive hold on the directory itself, kept for
// the rest of the process. The kernel lets it go when the process ends, however it ends
// (a kill included), so a stopped run never keeps the next one out.
#pragma once
#include <string>

namespace dos {

// Takes the hold of the directory. False when another process holds it. A directory that
// cannot be opened or held (a host without such locks) answers true: nothing is kept out.
[[nodiscard]] bool HoldDirectory(const std::string& dosPath);

}  // namespace dos
