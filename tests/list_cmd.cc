// The board's side of a file-list rewrite, for MORVEL_TEST_LIST_HOOK: run with the list's
// host path just before Morvel renames the new list over it, it looks whether the list is
// locked (writing "locked" or "free" to MORVEL_LIST_SEEN), then adds the lines of
// MORVEL_LIST_ADD to the old list as a program that does not wait for the lock would.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/file_lock.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  dos::FileLock probe;
  std::string error;
  bool free = probe.TryTake(argv[1], &error);
  probe.Release();
  std::ofstream(std::getenv("MORVEL_LIST_SEEN")) << (free ? "free" : "locked");
  const char* lines = std::getenv("MORVEL_LIST_ADD");
  std::ofstream(argv[1], std::ios::binary | std::ios::app) << (lines ? lines : "");
  return 0;
}
