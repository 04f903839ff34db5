// A tiny program for the interpreter's tests: appends to the file named by ECHO_ARGS_LOG
// its own name, then every argument on a line "[arg]", then what it read on standard
// input after "stdin:" (when ECHO_ARGS_STDIN is set) and the value of DOSCMD_PROBE after
// "probe:", and its parent's process id after "ppid:" when ECHO_ARGS_PPID is set. Writes
// "out" on standard output and exits with ECHO_ARGS_EXIT, or ends by SIGTERM when
// ECHO_ARGS_KILL is set.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/process_control.h"

int main(int argc, char** argv) {
  const char* log = std::getenv("ECHO_ARGS_LOG");
  if (!log) return 99;
  std::string text = std::string("name:") + argv[0] + "\n";
  for (int i = 1; i < argc; ++i) text += std::string("[") + argv[i] + "]\n";
  std::string input;
  if (std::getenv("ECHO_ARGS_STDIN")) {
    int c;
    while ((c = std::getchar()) != EOF) input += static_cast<char>(c);
    text += "stdin:" + input + "\n";
  }
  if (const char* probe = std::getenv("DOSCMD_PROBE")) text += std::string("probe:") + probe + "\n";
  if (std::getenv("ECHO_ARGS_PPID")) text += "ppid:" + std::to_string(dos::ParentProcessId()) + "\n";
  if (FILE* f = std::fopen(log, "ab")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::fputs("out\n", stdout);
  if (std::getenv("ECHO_ARGS_KILL")) std::raise(SIGTERM);
  const char* code = std::getenv("ECHO_ARGS_EXIT");
  return code ? std::atoi(code) : 0;
}
