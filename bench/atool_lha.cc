// The lha that atool calls in the area benchmark: Debian's lha (lhasa) only unpacks, so
// "a" goes to our writer behind build/dosbin/lha and everything else to /usr/bin/lha.
// Started as <build>/atool_lha; the process is replaced, nothing stays in between.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/process_control.h"

int main(int argc, char** argv) {
  std::string self = argv[0];
  std::string dir = self.substr(0, self.rfind('/') + 1);
  bool add = argc > 1 && std::strcmp(argv[1], "a") == 0;
  std::string program = add ? dir + "dosbin/lha" : "/usr/bin/lha";
  std::vector<char*> args{const_cast<char*>(add ? "lha" : "lha")};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  dos::ReplaceProcess(program, args.data());
  std::perror(program.c_str());
  return 127;
}
