#include "identify/signatures.h"

#include <algorithm>

#include "platform/console/screen.h"
#include "platform/dos/dos_file.h"

namespace morvel {

namespace {

// Opens in the default file mode; a file that cannot be opened for writing cannot be
// tested, and the screen says so.
bool OpenForTest(dos::DosFile& file, const std::string& path) {
  if (dos::OpenReadWrite(file, path) == 0) return true;
  screen::Write("\a Erreur d'acc\x8As au fichier " + path + "\r\n");
  return false;
}

// The first `count` bytes, or false when the file cannot be opened or is shorter.
bool LeadingBytes(const std::string& path, size_t count, std::string* bytes) {
  dos::DosFile file;
  if (!OpenForTest(file, path)) return false;
  bytes->assign(count, '\0');
  size_t got = 0;
  int error = dos::Read(file, bytes->data(), count, &got);
  dos::CloseUnwritten(file);
  return error == 0 && got == count;
}

// An upload that came over XMODEM (or was kept by CP/M) is padded with 1A to a 128-byte
// block: at most 127 of them after the end mark.
constexpr size_t kMostPadding = 127;

// Offset 0 is 1A and the last two bytes, before any padding, are `secondLast` 00.
bool EndsWith(const std::string& path, char secondLast) {
  dos::DosFile file;
  if (!OpenForTest(file, path)) return false;
  char head[2];
  std::string tail;
  size_t got = 0, gotTail = 0;
  int64_t size = 0;
  bool ok = dos::Read(file, head, 2, &got) == 0 && got == 2 && dos::Size(file, &size) == 0 && size >= 2;
  if (ok) {
    tail.assign(static_cast<size_t>(std::min<int64_t>(size, kMostPadding + 2)), '\0');
    ok = dos::Seek(file, size - static_cast<int64_t>(tail.size())) == 0 &&
         dos::Read(file, tail.data(), tail.size(), &gotTail) == 0 && gotTail == tail.size();
  }
  dos::CloseUnwritten(file);
  if (!ok || head[0] != '\x1a') return false;
  size_t end = tail.find_last_not_of('\x1a');
  if (end == std::string::npos || tail.size() - 1 - end > kMostPadding || end < 1) return false;
  return tail[end - 1] == secondLast && tail[end] == '\0';
}

// The name follows the fixed part of the main header: offset 34 with the 30 bytes that
// older ARJ versions write; later versions (2.50 on) write a longer fixed part, whose
// size the header itself gives after its 60 EA identifier.
int64_t StoredNameOffset(dos::DosFile& file) {
  unsigned char head[5];
  size_t got = 0;
  if (dos::Read(file, head, sizeof head, &got) == 0 && got == 5 && head[0] == 0x60 &&
      head[1] == 0xEA && head[4] > 30)
    return 4 + head[4];
  return 34;
}

}  // namespace

bool CanBeTested(const std::string& path) {
  dos::DosFile file;
  if (dos::OpenReadWrite(file, path) != 0) return false;
  dos::CloseUnwritten(file);
  return true;
}

bool IsZipArchive(const std::string& path) {
  std::string b;
  return LeadingBytes(path, 4, &b) && b == std::string("PK\x03\x04", 4);
}

bool IsSqzArchive(const std::string& path) {
  std::string b;
  return LeadingBytes(path, 5, &b) && b == "HLSQZ";
}

bool IsZooArchive(const std::string& path) {
  std::string b;
  return LeadingBytes(path, 5, &b) && b.compare(0, 3, "ZOO") == 0;
}

bool IsLzhArchive(const std::string& path) {
  std::string b;
  return LeadingBytes(path, 10, &b) && b[2] == '-' && b[3] == 'l' && b[4] == 'h' && b[6] == '-';
}

bool IsArcArchive(const std::string& path) { return EndsWith(path, '\x1a'); }

bool IsPakArchive(const std::string& path) { return EndsWith(path, '\xfe'); }

int16_t LzhMethodLevel(const std::string& path) {
  std::string b;
  if (!LeadingBytes(path, 7, &b)) return 0;
  return static_cast<int16_t>(DigitValue(std::string(1, b[5])));
}

std::string ReadArjStoredName(const std::string& path) {
  dos::DosFile file;
  if (dos::OpenReadWrite(file, path) != 0) {
    screen::Write("File not found...\r\n");
    return "";
  }
  std::string name;
  int64_t size = 0;
  if (dos::Size(file, &size) == 0 && size >= 35 && dos::Seek(file, StoredNameOffset(file)) == 0) {
    char c = 1;
    size_t got = 0;
    while (name.size() <= 25 && dos::Read(file, &c, 1, &got) == 0 && got == 1) {
      name += c;
      if (c == '\0') break;
    }
  }
  dos::CloseUnwritten(file);
  return name;
}

bool IsArjArchive(const std::string& dir, const std::string& name) {
  std::string stored = ReadArjStoredName(dir + name);
  for (size_t k = 0; k < name.size(); ++k) {
    char c = name[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (k >= stored.size() || stored[k] != c) return false;
  }
  return true;
}

int32_t DigitValue(const std::string& text) {
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace morvel
