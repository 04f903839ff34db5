#include "tests/fuzz/scratch_dir.h"

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& stem) {
  std::random_device random;
  fs::path dir;
  do {
    dir = fs::temp_directory_path() / (stem + "-" + std::to_string(random()));
  } while (!fs::create_directory(dir));  // false: another run holds that name
  path = dir.string();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}
