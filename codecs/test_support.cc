#include "codecs/test_support.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/host_file.h"
#include "platform/host_process.h"

namespace codecs::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() : path_(dos::MakeTempDirectory("codecs-test-")) {
  if (path_.empty()) throw std::runtime_error("cannot make a scratch directory");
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
  return dos::RunCaptured(argv, workDir);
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

uint16_t ReferenceCrc16(const std::string& data) {
  unsigned crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return static_cast<uint16_t>(crc);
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

std::string SamplesDir(const std::string& format) {
  std::string root = MORVEL_SAMPLES_DIR;
  return root.empty() ? "" : root + "/" + format;
}

}  // namespace codecs::testing
