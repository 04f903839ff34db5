#include "codecs/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace codecs::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/codecs-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& data) const {
  const std::string path = *this / name;
  std::string error;
  if (!WriteWholeFile(path, data, &error)) throw std::runtime_error(error);
  return path;
}

std::string ScratchDir::Sub(const std::string& name) const {
  const std::string path = *this / name;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw std::runtime_error("cannot create " + path + ": " + ec.message());
  return path;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workDir) {
  ProgramResult result;
  if (argv.empty()) return result;
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return result;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (pid < 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return result;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

time_t DosToLocal(uint32_t dos) {
  std::tm fields = DosFields(dos);
  return std::mktime(&fields);
}

namespace {

uint32_t NextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<uint32_t>(state);
}

}  // namespace

std::string RandomBytes(size_t size, uint64_t seed) {
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(NextRandom(state));
  return s;
}

std::string Prose(size_t size, uint64_t seed) {
  static const char* const kWords[] = {"the", "board", "sysop", "file", "area", "upload", "message", "node",
                                       "caller", "door", "of", "and", "to", "archive", "download", "ratio",
                                       "FidoNet", "echo", "modem", "baud", "a", "is", "for", "new", "list"};
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  std::string s;
  while (s.size() < size) {
    s += kWords[NextRandom(state) % (sizeof kWords / sizeof *kWords)];
    s += (NextRandom(state) % 11 == 0) ? "\r\n" : " ";
  }
  s.resize(size);
  return s;
}

std::string RealText() {
  std::string text, error;
  if (ReadWholeFile("/usr/share/common-licenses/GPL-3", &text, &error)) return text;
  return Prose(35000, 99);
}

std::string FileContents(const std::string& path) {
  std::string data, error;
  return ReadWholeFile(path, &data, &error) ? data : std::string();
}

namespace {

template <typename Iterator>
std::vector<std::string> Listing(const fs::path& dir, Iterator it) {
  std::vector<std::string> paths;
  std::error_code ec;
  while (it != Iterator()) {
    std::string relative = it->path().lexically_relative(dir).generic_string();
    if (it->symlink_status(ec).type() == fs::file_type::directory) relative += '/';
    paths.push_back(std::move(relative));
    it.increment(ec);
    if (ec) break;
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::vector<std::string> ListDir(const std::string& dir, Depth depth) {
  std::error_code ec;
  if (depth == Depth::kTop) {
    fs::directory_iterator it(dir, ec);
    return ec ? std::vector<std::string>{} : Listing(dir, it);
  }
  fs::recursive_directory_iterator it(dir, ec);
  return ec ? std::vector<std::string>{} : Listing(dir, it);
}

}  // namespace codecs::testing
