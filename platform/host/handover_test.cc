#include "platform/host/handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host/host_env.h"

namespace {

// The interpreter's side takes an offer only when the process that made it is its parent,
// the one that waits on its process; whoever made it, the variable is gone afterwards and
// a channel it names is closed on exec.
TEST(Handover, TakenOnlyFromTheParentsOffer) {
  dos::HandoverOffer offer = dos::OfferHandover();
  ASSERT_GE(offer.writeFd, 3);
  const std::string fd = std::to_string(offer.writeFd);
  struct Case {
    std::string value;
    bool taken;
  } cases[] = {
      {dos::HandoverEntry(offer).substr(dos::HandoverEntry(offer).find('=') + 1), false},  // this process's own
      {fd + "," + std::to_string(::getppid()), true},
      {fd, false},
      {fd + ",", false},
      {fd + "," + std::to_string(::getppid()) + "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(::fcntl(offer.writeFd, F_SETFD, 0), 0);
    dos::SetEnv("MORVEL_HANDOVER_FD", c.value);
    EXPECT_EQ(dos::TakeHandover(), c.taken ? offer.writeFd : -1);
    EXPECT_EQ(std::getenv("MORVEL_HANDOVER_FD"), nullptr);
    if (c.taken) {
      EXPECT_EQ(::fcntl(offer.writeFd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
  }
  EXPECT_FALSE(dos::HandedOver(offer));
}

}  // namespace
