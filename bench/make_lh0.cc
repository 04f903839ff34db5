// make_lh0 ARCHIVE FILE...: writes an LZH archive of stored (-lh0-) members with level-0
// headers, as old uploads come; the names are stored as given (relative, '\' between
// directories). Our writer always packs the first file -lh5-, so the benchmark's
// uploads of the older kind are made here.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "codecs/crc.h"
#include "codecs/member.h"

namespace {

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_lh0 ARCHIVE FILE...\n";
    return 2;
  }
  std::string out;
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
    std::string h = "-lh0-";
    Put32(h, static_cast<uint32_t>(data.size()));
    Put32(h, static_cast<uint32_t>(data.size()));
    Put16(h, 0x6000);  // 12:00:00
    Put16(h, 0x1C21);  // 1 January 1994
    h += '\x20';
    h += '\0';  // level 0
    h += static_cast<char>(name.size());
    h += name;
    Put16(h, codecs::Crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    uint8_t sum = 0;
    for (unsigned char c : h) sum = static_cast<uint8_t>(sum + c);
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum);
    out += h + data;
  }
  out += '\0';
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  return file ? 0 : 1;
}
