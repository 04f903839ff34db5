#include "testkit/scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/dos/dos_path.h"
#include "platform/host/host_file.h"
#include "testkit/files.h"

namespace testkit {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(Cwd cwd) : path(dos::MakeTempDirectory("mvt")) {
  if (path.empty()) throw std::runtime_error("cannot make a scratch directory");
  if (cwd == Cwd::kEnter) {
    entered_ = fs::current_path().string();
    fs::current_path(path);
    dos::LoadDrives();
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!entered_.empty()) fs::current_path(entered_, ignored);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto& entry : fs::recursive_directory_iterator(path, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& data) const {
  const std::string file = Path(name);
  std::error_code ignored;
  fs::create_directories(fs::path(file).parent_path(), ignored);
  std::ofstream(file, std::ios::binary) << data;
  return file;
}

std::string ScratchDir::Read(const std::string& name) const { return FileContents(Path(name)); }

bool ScratchDir::Exists(const std::string& name) const { return fs::exists(Path(name)); }

std::string ScratchDir::Sub(const std::string& name) const {
  const std::string dir = Path(name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
  return dir;
}

std::vector<std::string> ScratchDir::List(const std::string& dir) const {
  return ListDir(dir.empty() ? path : Path(dir), Depth::kAll);
}

}  // namespace testkit
