#include "report/error_text.h"

#include "platform/console/screen.h"
#include "platform/host/dos_error.h"
#include "report/screen_layout.h"

namespace morvel {

namespace {

const char* Prefix(uint16_t n) {
  if (n >= 1 && n <= 99) return "DOS ERROR      : ";
  if (n >= 100 && n <= 149) return "I/O ERROR      : ";
  if (n >= 150 && n <= 199) return "CRITICAL ERROR : ";
  if (n >= 200 && n <= 249) return "FATAL ERROR    : ";
  return "UNKNOWN ERROR  : ";
}

const char* Message(uint16_t n) {
  switch (n) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Bad file handle";
    case 12: return "Bad file access code";
    case 15: return "Bad drive number";
    case 16: return "Can't remove current dir";
    case 17: return "Can't rename across drives";
    case 100: return "Disk read error, read past eof on Typed File";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Bad numeric format";
    case 150: return "Disk is write-protected";
    case 151: return "Unknown diskette unit";
    case 152: return "Drive not ready";
    case 153: return "Unknown command";
    case 154: return "CRC error in data";
    case 155: return "Bad drive request structure length";
    case 156: return "Disk seek error";
    case 157: return "Unknown diskette type";
    case 158: return "Sector not found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 200: return "Division by zero";
    case 201: return "Range check";
    case 202: return "Stack overflow";
    case 203: return "Heap overflow (Not enough memory to run)";
    case 204: return "Bad pointer operation";
    case 205: return "Floating point overflow";
    case 206: return "Floating point underflow";
    case 207: return "Bad floating point operation";
    default: return "Unable to identify error ";
  }
}

}  // namespace

std::string ErrorText(uint16_t number) { return std::string(Prefix(number)) + Message(number); }

void ShowDirChangeError() {
  screen::TextColor(4);
  StatusLine("Erreur au changement de r\x82pertoire");
  screen::TextColor(15);
}

void CheckIo(int dosError, const std::string& what) {
  if (dosError == 0) return;
  std::string line = "Runtime error " + std::to_string(dosError);
  if (!what.empty()) line += " on " + what;
  line += ": " + std::string(Message(static_cast<uint16_t>(dosError)));
  screen::WriteLn();
  screen::WriteLn(line);
  screen::ErrorLine(line);
  dos::Halt(dosError);
}

}  // namespace morvel
