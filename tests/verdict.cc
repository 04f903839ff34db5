// A scanner for tests that ends as MORVEL_VERDICT says, whatever it is given to scan: a
// number is its exit code, "signal N" kills it with signal N.
#include <cstdlib>
#include <string>

#include "platform/host/process_control.h"

int main() {
  const char* verdict = std::getenv("MORVEL_VERDICT");
  std::string text = verdict ? verdict : "0";
  if (text.rfind("signal ", 0) == 0) {
    dos::EndBySignal(std::atoi(text.c_str() + 7));
  }
  return std::atoi(text.c_str());
}
