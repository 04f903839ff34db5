// A temporary host directory for a test, made current and removed afterwards.
#pragma once
#include <string>

struct TestDir {
  TestDir();
  ~TestDir();
  std::string path;  // host path, no trailing slash
  std::string old;
  void Write(const std::string& name, const std::string& data) const;
  std::string Read(const std::string& name) const;
};
