#include "testkit/test_bytes.h"

#include <random>

#include "testkit/files.h"

namespace testkit {

std::string Text(size_t size, unsigned seed) {
  static const char* words[] = {"archive ", "board ", "upload ", "file ", "the ", "of ",
                                "sysop ", "door ", "night ", "line\r\n", "modem ", "area "};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) text += words[rng() % 12];
  text.resize(size);
  return text;
}

std::string Noise(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data(size, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  return data;
}

std::string RealText() {
  std::string text = FileContents("/usr/share/common-licenses/GPL-3");
  return text.empty() ? Text(35000, 99) : text;
}

}  // namespace testkit
