// Test support: a scratch directory removed afterwards, and sample file contents.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& data) const;  // returns its path
  std::string Sub(const std::string& name) const;                             // creates it

 private:
  std::string path_;
};

std::string Random(size_t size, uint32_t seed);
std::string Text(size_t size);
std::string Contents(const std::string& path);  // empty when unreadable
std::vector<std::string> Tree(const std::string& dir);  // every path below dir, sorted, dirs with '/'

}  // namespace codecs
