#include "platform/console/speaker.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console/screen.h"

namespace speaker {

namespace {

bool realWaits = false;
bool capture = false;
FILE* logFile = nullptr;
std::vector<std::string> events;

void Record(const std::string& event) {
  if (capture) events.push_back(event);
  if (logFile) std::fprintf(logFile, "%s\n", event.c_str());
}

}  // namespace

void Init(bool real) {
  realWaits = real;
  events.clear();
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
  if (const char* path = std::getenv("MORVEL_SPEAKER_LOG"); path && *path)
    logFile = std::fopen(path, "a");
  // Each line as it happens: before any program Morvel starts, and however the run ends.
  if (logFile) std::setvbuf(logFile, nullptr, _IOLBF, BUFSIZ);
}

void Sound(int hertz) { Record("tone " + std::to_string(hertz)); }

void NoSound() { Record("off"); }

void Delay(int milliseconds) {
  Record("wait " + std::to_string(milliseconds));
  if (realWaits && milliseconds > 0) {
    screen::Flush();
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
  }
}

void Bell() {
  if (realWaits) {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
}

void Flush() {
  if (logFile) std::fflush(logFile);
}

void CaptureForTest() {
  capture = true;
  events.clear();
}

std::vector<std::string> EventsForTest() { return events; }

}  // namespace speaker
