#include "codecs/sqz/test_files.h"

#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace codecs {

ScratchDir::ScratchDir() {
  char name[] = "/tmp/morvel-sqz-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

ScratchDir::~ScratchDir() {
  nftw(path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
       FTW_DEPTH | FTW_PHYS);
}

std::string ScratchDir::Write(const std::string& name, const std::string& data) const {
  std::string p = path_ + "/" + name;
  std::ofstream(p, std::ios::binary) << data;
  return p;
}

std::string ScratchDir::Sub(const std::string& name) const {
  std::string p = path_ + "/" + name;
  mkdir(p.c_str(), 0755);
  return p;
}

std::string Random(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::string Text(size_t size) {
  std::string s;
  for (int line = 0; s.size() < size; ++line) s += "Line " + std::to_string(line) + " of the file list\r\n";
  s.resize(size);
  return s;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream b;
  b << in.rdbuf();
  return b.str();
}

namespace {
std::vector<std::string>* g_tree;
size_t g_prefix;
}  // namespace

std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> paths;
  g_tree = &paths;
  g_prefix = dir.size() + 1;
  nftw(dir.c_str(),
       [](const char* p, const struct stat* st, int, struct FTW* f) {
         if (f->level > 0) g_tree->push_back(std::string(p).substr(g_prefix) + (S_ISDIR(st->st_mode) ? "/" : ""));
         return 0;
       },
       16, FTW_PHYS);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace codecs
