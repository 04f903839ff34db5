#include "tests/e2e.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

std::string BuildDir() { return MORVEL_BUILD_DIR; }
std::string Morvel() { return BuildDir() + "/morvel"; }
std::string Dosbin(const std::string& name) { return BuildDir() + "/dosbin/" + name; }

Result RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
           const std::map<std::string, std::string>& env, const std::string& input) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    if (upper == "COMSPEC" || upper.rfind("MORVEL_", 0) == 0 || upper == "SCAN" ||
        upper == "SCANPAR" || env.count(name))
      continue;
    envStrings.push_back(entry);
  }
  for (auto& [name, value] : env)
    if (value != kUnset) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  std::string outFile = fs::temp_directory_path() / ("e2e-out-" + std::to_string(getpid()));
  std::string inFile = outFile + ".in";
  std::ofstream(inFile, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  Result result;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outFile, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  result.output = s.str();
  fs::remove(outFile);
  fs::remove(inFile);
  return result;
}

std::map<std::string, std::string> Install(const Area& area, const std::string& config) {
  std::filesystem::create_directories(area.Path("bin"));
  std::filesystem::create_directories(area.Path("files"));
  std::filesystem::create_symlink(Morvel(), area.Path("bin/morvel"));
  if (!config.empty()) area.Write("bin/MORVEL.MVX", config);
  area.Write("EICAR.NDB", EicarDatabase());
  return {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}};
}

void MustRun(const std::vector<std::string>& argv, const std::string& cwd,
             const std::map<std::string, std::string>& env, const std::string& input) {
  Result r = RunProgram(argv, cwd, env, input);
  ASSERT_EQ(r.exitCode, 0) << argv[0] << " failed:\n" << r.output;
}

Area::Area() {
  char tmpl[] = "/tmp/mvaXXXXXX";
  path = mkdtemp(tmpl);
}

Area::~Area() {
  std::error_code ignored;
  for (auto& entry : fs::recursive_directory_iterator(path, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

void Area::Write(const std::string& name, const std::string& data) const {
  fs::create_directories(fs::path(Path(name)).parent_path());
  std::ofstream(Path(name), std::ios::binary) << data;
}

std::string Area::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Area::Exists(const std::string& name) const { return fs::exists(Path(name)); }

std::vector<std::string> Area::List(const std::string& dir) const {
  std::vector<std::string> names;
  std::string root = dir.empty() ? path : Path(dir);
  for (auto& entry : fs::recursive_directory_iterator(root))
    names.push_back(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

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

std::string Eicar() {
  // Built from pieces so that this source file is no test virus itself.
  return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-" + "ANTIVIRUS-TEST-FILE!$H+H*";
}

std::string EicarDatabase() {
  std::string hex;
  char buffer[3];
  for (unsigned char c : Eicar()) {
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    hex += buffer;
  }
  return "Morvel-Test-Eicar:0:0:" + hex + "\n";
}

std::string DosPath(const std::string& host) {
  std::string dos = "C:" + host;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::transform(dos.begin(), dos.end(), dos.begin(), ::toupper);
  return dos;
}

}  // namespace e2e
