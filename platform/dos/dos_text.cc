/*
 * Splits a DOS file into lines out of a buffer that Fill tops up in blocks of up to 64 KiB.
 * OpenText comes first, then NextLine until it answers false; by then a Ctrl-Z met in the text has
 * left its own tail in `rest`, which RestAfterText completes from the file. Between calls `at`
 * marks the next unread byte, and `ended` stops further reading.
 */
#include "platform/dos/dos_text.h"

namespace dos {

namespace {

// Reads the next block; false at the end of the file.
bool Fill(TextReader& reader, int* error) {
  if (reader.ended) return false;
  char block[65536];
  size_t got = 0;
  *error = Read(reader.file, block, sizeof block, &got);
  if (*error || got == 0) {
    reader.ended = true;
    return false;
  }
  reader.buffer.erase(0, reader.at);
  reader.at = 0;
  reader.buffer.append(block, got);
  return true;
}

}  // namespace

int OpenText(TextReader& reader, const std::string& dosPath) {
  reader = TextReader{};
  return OpenRead(reader.file, dosPath);
}

bool NextLine(TextReader& reader, std::string* line, int* error) {
  *error = 0;
  line->clear();
  bool any = false;
  for (;;) {
    if (reader.at >= reader.buffer.size() && !Fill(reader, error)) return any;
    // With "b\x1a" the line "b" is collected first, then this answers true for it; the next call
    // finds the buffer empty and `ended` set, and answers false.
    if (reader.buffer[reader.at] == '\x1a') {
      reader.ended = true;
      reader.rest.assign(reader.buffer, reader.at, std::string::npos);
      reader.buffer.clear();
      reader.at = 0;
      return any;
    }
    size_t end = reader.buffer.find_first_of("\r\n\x1a", reader.at);
    if (end == std::string::npos) {
      line->append(reader.buffer, reader.at, std::string::npos);
      reader.at = reader.buffer.size();
      any = true;
      continue;
    }
    line->append(reader.buffer, reader.at, end - reader.at);
    any = true;
    char c = reader.buffer[end];
    reader.at = end;
    if (c == '\x1a') continue;  // the text ends after this line
    ++reader.at;
    if (c == '\r') {
      // CR may be the last byte of a block: without this read, an LF opening the next block would
      // count as an empty line.
      if (reader.at >= reader.buffer.size()) Fill(reader, error);
      if (reader.at < reader.buffer.size() && reader.buffer[reader.at] == '\n') ++reader.at;
    }
    return true;
  }
}

int RestAfterText(TextReader& reader, std::string* rest) {
  rest->clear();
  if (reader.rest.empty()) return 0;
  char block[65536];
  for (;;) {
    size_t got = 0;
    if (int error = Read(reader.file, block, sizeof block, &got)) return error;
    if (got == 0) break;
    reader.rest.append(block, got);
  }
  // A lone Ctrl-Z as the file's last byte leaves `*rest` empty.
  if (reader.rest.size() > 1) *rest = reader.rest;
  return 0;
}

int CloseText(TextReader& reader) { return Close(reader.file); }

}  // namespace dos
