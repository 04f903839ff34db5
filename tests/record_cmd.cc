// A command interpreter for tests: records every command tail it is given, and the
// lines of the batch file the tail runs, in MORVEL_RECORD_LOG, then hands the tail to
// the real interpreter named by MORVEL_RECORD_NEXT so that the work is really done.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/process_control.h"

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The batch file a tail such as "/C arcmvx" or "/c  gorvalin.bat" runs, if any.
std::string BatchOf(const std::string& tail) {
  std::istringstream words(tail.size() > 2 ? tail.substr(2) : "");
  std::string word;
  words >> word;
  word = Lower(word);
  if (word.empty() || word.find_first_of("\\:") != std::string::npos) return "";
  if (word.size() < 4 || word.substr(word.size() - 4) != ".bat") word += ".bat";
  std::string found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec))
    if (Lower(e.path().filename().string()) == word) found = e.path().filename().string();
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tail = argc > 1 ? argv[1] : "";
  if (const char* log = std::getenv("MORVEL_RECORD_LOG")) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << "TAIL " << tail << "\n";
    std::string batch = BatchOf(tail);
    if (!batch.empty()) {
      std::ifstream in(batch, std::ios::binary);
      std::string line;
      while (std::getline(in, line)) out << "  | " << line << "\n";
    }
  }
  const char* next = std::getenv("MORVEL_RECORD_NEXT");
  if (!next) return 0;
  dos::ReplaceProcess(next, argv);
  return 127;
}
