#include "platform/test_dir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_path.h"

TestDir::TestDir() {
  char tmpl[] = "/tmp/mvtXXXXXX";
  path = mkdtemp(tmpl);
  char cwd[PATH_MAX];
  old = getcwd(cwd, sizeof cwd) ? cwd : "/";
  if (chdir(path.c_str()) != 0) std::abort();
  dos::LoadDrives();
}

TestDir::~TestDir() {
  if (chdir(old.c_str()) != 0) std::abort();
  std::error_code ignored;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path, ignored);
}

void TestDir::Write(const std::string& name, const std::string& data) const {
  std::ofstream(path + "/" + name, std::ios::binary) << data;
}

std::string TestDir::Read(const std::string& name) const {
  std::ifstream in(path + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
