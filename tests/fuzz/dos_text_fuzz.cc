// libFuzzer target: any bytes read as DOS text give the lines a plain reading gives: a
// line ends at CR LF, LF or CR, a last line without an end counts, Ctrl-Z ends the text.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos_text.h"
#include "testkit/scratch_dir.h"

namespace {

std::vector<std::string> PlainLines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

const std::string& File() {
  static const testkit::ScratchDir dir;
  static const std::string path = dir.path + "/TEXT.TXT";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
  dos::TextReader reader;
  if (dos::OpenText(reader, "C:" + File()) != 0) abort();
  std::vector<std::string> lines;
  std::string line;
  int error = 0;
  while (dos::NextLine(reader, &line, &error)) lines.push_back(line);
  if (error != 0 || dos::CloseText(reader) != 0) abort();
  if (lines != PlainLines(bytes)) abort();
  return 0;
}
