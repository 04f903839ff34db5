// doscmd: the DOS command interpreter that COMSPEC names.
//   doscmd /c <line>   runs one line (the line may come as one argument or several)
//   doscmd /k <line>   runs one line, then reads lines as below
//   doscmd             reads lines from standard input until "exit" or its end
// The exit status is the errorlevel: the status of the last command that set one.
#include <string>

#include "doscmd/interpreter.h"
#include "platform/host/handover.h"
#include "platform/host/process_control.h"

namespace {

enum class Mode { kPrompt, kRunOnce, kRunThenPrompt };

// Finds /c or /k in the command tail; other switches and words before it are passed over.
Mode ParseTail(const std::string& tail, std::string* line) {
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i >= tail.size()) break;
    if (tail[i] == '/' && i + 1 < tail.size()) {
      char s = tail[i + 1];
      if (s == 'c' || s == 'C' || s == 'k' || s == 'K') {
        *line = tail.substr(i + 2);
        return s == 'c' || s == 'C' ? Mode::kRunOnce : Mode::kRunThenPrompt;
      }
    }
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
  }
  return Mode::kPrompt;
}

}  // namespace

int main(int argc, char** argv) {
  dos::KeepChildStatus();
  const int handover = dos::TakeHandover();
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  std::string line;
  Mode mode = ParseTail(tail, &line);
  doscmd::Interpreter interpreter;
  if (mode == Mode::kRunOnce) interpreter.HandOverLastProgram(handover);
  if (mode != Mode::kPrompt) interpreter.RunLine(line);
  if (mode != Mode::kRunOnce && !interpreter.exiting()) interpreter.RunInteractive();
  return interpreter.errorlevel() & 0xFF;
}
