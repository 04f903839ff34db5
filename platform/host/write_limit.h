// One limit on what this process writes, set by an unpacker for the time of an unpack: the
// check is asked before a new host file (PendingHostFile) takes `bytes` more, and with 0
// every few milliseconds while RunHostProgram waits for a program, which is killed with its
// whole process group on a false answer.
#pragma once
#include <cstdint>
#include <functional>

namespace dos {

using WriteCheck = std::function<bool(uint64_t bytes)>;

// Sets the check until the scope ends (scopes do not nest).
class ScopedWriteLimit {
 public:
  explicit ScopedWriteLimit(WriteCheck check);
  ~ScopedWriteLimit();
  ScopedWriteLimit(const ScopedWriteLimit&) = delete;
  ScopedWriteLimit& operator=(const ScopedWriteLimit&) = delete;
};

bool WriteLimitSet();
// True when no limit is set or the check lets `bytes` more be written.
bool WriteAllowed(uint64_t bytes);

}  // namespace dos
