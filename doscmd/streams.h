// Where a command's text goes: its standard streams and the console of the interpreter.
#pragma once
#include <string>

namespace doscmd {

inline constexpr const char* kCrLf = "\r\n";

// The standard streams of one command, host descriptors, and the console, where the
// interpreter's own messages go (NUL after "ctty nul") whatever the command's redirections.
struct Streams {
  int in = 0, out = 1, err = 2;
  int console = 1;
};

void Put(int fd, const std::string& text);
// An interpreter message on the console, as one line.
void Say(const Streams& io, const std::string& text);

}  // namespace doscmd
