#include "report/sweep.h"

#include "platform/console/speaker.h"

namespace morvel {

void PlaySweep() {
  speaker::Bell();
  for (int f = 1; f <= 150; ++f) {
    speaker::Sound(f);
    speaker::Delay(4);
  }
  for (int f = 150; f <= 400; ++f) {
    speaker::Sound(f);
    speaker::Delay(1);
  }
  speaker::NoSound();
}

}  // namespace morvel
