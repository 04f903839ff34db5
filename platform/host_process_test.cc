#include "platform/host_process.h"

#include <gtest/gtest.h>

#include "platform/write_limit.h"

namespace {

// A program the write limit refuses is ended (SIGKILL, status 0x109) instead of being
// waited for; without a limit it runs to its end.
TEST(HostProcess, AProgramIsEndedOnceTheWriteLimitRefuses) {
  int asked = 0;
  dos::ExecResult killed;
  {
    dos::ScopedWriteLimit limit([&](uint64_t bytes) { return ++asked, bytes != 0; });
    killed = dos::RunHostProgram("/usr/bin/sleep", {"sleep", "600"}, "", true);
  }
  EXPECT_EQ(killed.startError, 0);
  EXPECT_EQ(killed.status, 0x109);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/true", {"true"}, "", true).status, 0);
}

// Standard input is /dev/null unless a file is named.
TEST(HostProcess, StandardInputIsNullUnlessAFileIsNamed) {
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/test", {"test", "-t", "0"}, "", true).status, 1);
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/cmp", {"cmp", "-s", "-", "/dev/null"}, "", true).status, 0);
  EXPECT_EQ(dos::RunHostProgram("/usr/bin/cmp", {"cmp", "-s", "-", "/etc/hostname"}, "/etc/hostname", true).status, 0);
}

}  // namespace
