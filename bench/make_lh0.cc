// make_lh0 ARCHIVE FILE...: writes an LZH archive of stored (-lh0-) members with level-0
// headers, as old uploads come; the names are stored as given (relative, '\' between
// directories). Our writer always packs the first file -lh5-, so the benchmark's
// uploads of the older kind are made here.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testkit/hand_made_archives.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_lh0 ARCHIVE FILE...\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "make_lh0: cannot read " << argv[i] << "\n";
      return 1;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = argv[i];
    for (auto& c : name)
      if (c == '/') c = '\\';
    members.emplace_back(name, data);
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << testkit::StoredLzh(members);
  return file ? 0 : 1;
}
