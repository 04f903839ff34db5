// A command interpreter for race tests. Named by COMSPEC, it hands every tail to the real
// interpreter MORVEL_MEDDLE_NEXT; on the first call whose tail holds MORVEL_MEDDLE_WHEN
// it first does, in order, what MORVEL_MEDDLE_DO says (after the real call instead when
// MORVEL_MEDDLE_AFTER is set; the steps of MORVEL_MEDDLE_UNDO then follow the real call):
// steps separated by ';', the words of a step by '|':
//   rename|FROM|TO      moves a file or directory as the area's owner would (mv)
//   symlink|TARGET|LINK makes a symbolic link
//   write|FILE|TEXT     writes the file anew
//   append|FILE|TEXT    adds to the end of the file
//   run|PROGRAM|ARG...  runs a host program (chattr, as root) and waits for it
// The file MORVEL_MEDDLE_DONE records that it happened, so that it happens once. Without
// MORVEL_MEDDLE_NEXT it is a test hook of Morvel's (MORVEL_TEST_PLACE_HOOK): it meddles
// when its one argument holds MORVEL_MEDDLE_WHEN, and runs nothing.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/process_control.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

void Meddle(const std::string& steps) {
  for (const std::string& step : Split(steps, ';')) {
    std::vector<std::string> w = Split(step, '|');
    if (w[0] == "run" && w.size() > 1) {
      static_cast<void>(dos::RunAndWait(dos::HostRun(w[1], std::vector<std::string>(w.begin() + 1, w.end()))));
      continue;
    }
    if (w.size() != 3) continue;
    if (w[0] == "rename") fs::rename(w[1], w[2]);
    if (w[0] == "symlink") fs::create_symlink(w[1], w[2]);
    if (w[0] == "write") std::ofstream(w[1], std::ios::binary | std::ios::trunc) << w[2];
    if (w[0] == "append") std::ofstream(w[1], std::ios::binary | std::ios::app) << w[2];
  }
}

void Meddle() {
  Meddle(Env("MORVEL_MEDDLE_DO"));
  std::ofstream(Env("MORVEL_MEDDLE_DONE")) << "done\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(i > 1 ? " " : "") + argv[i];
  bool now = !fs::exists(Env("MORVEL_MEDDLE_DONE")) && tail.find(Env("MORVEL_MEDDLE_WHEN")) != std::string::npos;
  bool after = !Env("MORVEL_MEDDLE_AFTER").empty();
  if (now && !after) Meddle();
  if (Env("MORVEL_MEDDLE_NEXT").empty()) return 0;
  const dos::ExecResult ended =
      dos::RunAndWait(dos::HostRun(Env("MORVEL_MEDDLE_NEXT"), std::vector<std::string>(argv, argv + argc)));
  if (now && after) Meddle();
  if (now && !after) Meddle(Env("MORVEL_MEDDLE_UNDO"));
  return ended.startError == 0 && (ended.status >> 8) == 0 ? ended.status & 0xFF : 1;
}
