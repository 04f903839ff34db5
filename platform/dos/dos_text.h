// DOS text files: a line ends at CR LF (LF alone and CR alone count too, so files made
// on Linux read the same), a last line without a line end still counts, and Ctrl-Z
// ends the text. Reading is buffered; every call answers a DOS error number.
#pragma once
#include <string>

#include "platform/dos/dos_file.h"

namespace dos {

struct TextReader {
  DosFile file;
  std::string buffer;
  size_t at = 0;
  bool ended = false;  // end of file or Ctrl-Z met
  std::string rest;    // from the Ctrl-Z that ended the text on, as far as read
};

[[nodiscard]] int OpenText(TextReader& reader, const std::string& dosPath);
// True while a line is left; `line` without its line end.
[[nodiscard]] bool NextLine(TextReader& reader, std::string* line, int* error);
// Once NextLine has answered false: the Ctrl-Z that ended the text and every byte after
// it, when that Ctrl-Z is not the file's last byte; else "". For a writer that keeps what
// lies beyond the text.
[[nodiscard]] int RestAfterText(TextReader& reader, std::string* rest);
[[nodiscard]] int CloseText(TextReader& reader);

}  // namespace dos
