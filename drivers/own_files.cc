#include "drivers/own_files.h"

#include "ground/state.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/host/letters.h"

namespace morvel {

namespace {

const char* const kOwnNames[] = {"arc.bat", "arcmvx.bat", "arcscan.bat", "Gorvalin.bat",
                                 "banniere"};

// Files Morvel writes in the area beside the batch files: there only a link under the name
// is in the way (what it leads to would be written in the link's place).
const char* const kOwnLinkNames[] = {"MORVEL.log", "ARCPATCH.MVX", "ALARM.MVX", "TEMPMVX"};

// No file Morvel writes is longer: a longer one is somebody else's.
constexpr int64_t kLongestOwnFile = 64 * 1024;

bool ReadSmallFile(const std::string& dosPath, std::string* text) {
  dos::DosFile file;
  if (dos::OpenRead(file, dosPath) != 0) return false;
  int64_t size = 0;
  bool ok = dos::Size(file, &size) == 0 && size <= kLongestOwnFile;
  size_t got = 0;
  if (ok) {
    text->assign(static_cast<size_t>(size), '\0');
    ok = dos::Read(file, text->data(), text->size(), &got) == 0 && got == text->size();
  }
  dos::CloseUnwritten(file);
  return ok;
}

const char kBatchTop[] = "@echo off > nul\r\nCTTY NUL\r\n";

std::string BatchBottom(const std::string& consoleLine) { return "\r\n" + consoleLine + "\r\n"; }

// Lines 1, 2 and 4 as Morvel writes them, one command line between them.
bool IsBatchFrame(const std::string& text, const std::string& consoleLine) {
  std::string top = kBatchTop, bottom = BatchBottom(consoleLine);
  if (text.size() < top.size() + bottom.size() || text.compare(0, top.size(), top) != 0 ||
      text.compare(text.size() - bottom.size(), bottom.size(), bottom) != 0)
    return false;
  std::string command = text.substr(top.size(), text.size() - top.size() - bottom.size());
  return command.find_first_of("\r\n") == std::string::npos;
}

bool HasOwnForm(const std::string& upperName, const std::string& text) {
  if (upperName == "ARC.BAT") return IsBatchFrame(text, "Ctty CON");
  if (upperName == "ARCMVX.BAT" || upperName == "ARCSCAN.BAT") return IsBatchFrame(text, "CTTY CON");
  if (upperName == "GORVALIN.BAT") return text == TempCommandText();
  return text == BannerText();
}

// A file of Morvel's name and form, not a link.
bool IsLeftOver(const std::string& path, const std::string& upperName) {
  uint8_t attributes = 0;
  std::string text;
  return !dos::IsLink(path) && dos::GetAttributes(path, &attributes) == 0 &&
         !(attributes & dos::kAttrDirectory) && ReadSmallFile(path, &text) && HasOwnForm(upperName, text);
}

}  // namespace

std::string BatchText(const std::string& command, const std::string& consoleLine) {
  return kBatchTop + command + BatchBottom(consoleLine);
}

std::string BatchLiteral(const std::string& text) {
  std::string literal;
  for (char c : text) literal += c == '%' ? std::string("%%") : std::string(1, c);
  return literal;
}

std::string TempCommandText() {
  std::string text = "@echo off \r\n";
  for (int i = 1; i <= Lists.TempCommandList.Count(); ++i)
    text += Lists.TempCommandList[i] + "\r\n";
  return text;
}

std::string BannerText() { return "@" + S.HeaderFile + "\r\n"; }

std::string OwnNameTaken(const std::string& dir, bool leftOversPass) {
  for (const char* name : kOwnLinkNames)
    if (leftOversPass && dos::IsLink(dir + name)) return dos::UpperCase(name);
  for (const char* name : kOwnNames) {
    std::string path = dir + name;
    if (dos::IsLink(path)) return dos::UpperCase(name);
    uint8_t attributes = 0;
    if (dos::GetAttributes(path, &attributes) != 0) continue;
    if (!leftOversPass || !IsLeftOver(path, dos::UpperCase(name))) return dos::UpperCase(name);
  }
  return "";
}

void EraseLeftOvers(const std::string& dir) {
  for (const char* name : kOwnNames)
    if (IsLeftOver(dir + name, dos::UpperCase(name))) static_cast<void>(dos::Erase(dir + name));
}

WrittenFile MarkWritten(const std::string& name) {
  WrittenFile file;
  file.name = name;
  dos::SearchRec search;
  if (dos::FindFirst(name, dos::kAttrAny, search) == 0) {
    file.hostName = search.entry.hostName;
    file.time = search.entry.time;
  }
  ReadSmallFile(name, &file.text);
  return file;
}

bool StillAsWritten(const WrittenFile& file) {
  WrittenFile now = MarkWritten(file.name);
  return now.hostName == file.hostName && now.time == file.time && now.text == file.text;
}

}  // namespace morvel
