#include "platform/host/write_limit.h"

#include <utility>

namespace dos {

namespace {

WriteCheck& Current() {
  static WriteCheck check;
  return check;
}

}  // namespace

ScopedWriteLimit::ScopedWriteLimit(WriteCheck check) { Current() = std::move(check); }

ScopedWriteLimit::~ScopedWriteLimit() { Current() = nullptr; }

bool WriteLimitSet() { return static_cast<bool>(Current()); }

bool WriteAllowed(uint64_t bytes) { return !Current() || Current()(bytes); }

}  // namespace dos
