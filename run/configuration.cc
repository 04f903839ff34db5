#include "run/configuration.h"

#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "report/error_text.h"

namespace morvel {

namespace {

const char kNotFoundMark[] = " => [Not Found] ";

// A list line; a 501st line of a key is not stored.
void AddToList(ConfigList& list, const std::string& value, bool markMissing) {
  Text<76> entry = value;
  if (markMissing && !FileReadable(entry)) entry += kNotFoundMark;
  list.Add(entry);
}

// A file named by its full path is named by the drive that holds it deepest: one in the
// program's directory or in the area then has a short name, whatever its host path.
std::string FilePath(const std::string& value) {
  bool absolute = !value.empty() && (value[0] == '\\' || (value.size() >= 2 && value[1] == ':'));
  return absolute ? dos::ShortestForm(value) : value;
}

std::string ConfigurationPath() { return S.HomeDir + "MORVEL.MVX"; }

}  // namespace

int JobsValue(const std::string& text) {
  size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  std::string digits = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  int n = std::stoi(digits);
  return n >= 1 && n <= kMaxJobs ? n : 0;
}

void ApplyConfigurationLine(const std::string& line) {
  if (line.empty()) return;
  std::string value = ConfigValue(line);
  switch (UpperCase(line.substr(0, 1))[0]) {
    case '1': S.ConvertingLabel = value; break;
    case '2': S.SoundLabel = value; break;
    case '3': S.VirusKillerLabel = value; break;
    case '4': S.NoVirusLabel = value; break;
    case '5': S.VirusFoundLabel = value; break;
    case '6': S.VirusActionLabel = value; break;
    case '7': S.PatchingLabel = value; break;
    case '8': S.AddingLabel = value; break;
    case '9': S.InTempLabel = value; break;
    case 'A': AddToList(Lists.AddList, FilePath(value), true); break;
    case 'B': AddToList(Lists.SkipNameList, value, false); break;
    case 'C': S.NotConvertingLabel = value; break;
    case 'D': AddToList(Lists.KillList, value, false); break;
    case 'E': S.KillingLabel = value; break;
    case 'F': S.KeepArchiveDate = true; break;
    case 'H':
      S.HeaderFile = FilePath(value);
      S.LongHeaderFile = FilePath(value).size() > kHeaderFileLength ? FilePath(value) : "";
      S.HeaderFound = true;
      if (!FileReadable(S.HeaderFile)) {
        S.HeaderFile += kNotFoundMark;
        S.HeaderFound = false;
      }
      break;
    case 'I': S.HeaderLabel = value; break;
    case 'J':
      if (int n = JobsValue(value)) S.Jobs = n;
      break;
    case 'K': S.VirusActionText = value; break;
    case 'L': S.ShortLog = true; break;
    case 'M': S.SoundOn = true; break;
    case 'N': S.VirusFoundText = value; break;
    case 'O':
      if (value.size() > kListEntryLength && S.LongTempCommand.empty()) S.LongTempCommand = value;
      AddToList(Lists.TempCommandList, value, false);
      break;
    case 'P':
      S.PatchOn = true;
      S.FileListPath = value.size() < 2 ? std::string("Files.BBS") : value;
      break;
    case 'Q': S.HideVirusMessages = true; break;
    case 'R': S.ScanAll = false; break;
    case 'S':
      S.ScanCommand = value;
      S.ScanParams = "";
      break;
    case 'T': {
      Text<76> target = value;
      char kind = target.empty() ? ' ' : UpperCase(target.substr(0, 1))[0];
      if (IsKindLetter(kind)) S.ConfiguredKind = kind;
      break;
    }
    case 'U': S.ScanningText = value; break;
    case 'V': S.NoVirusText = value; break;
    case 'W': S.UnpackingText = value; break;
    case 'X': AddToList(Lists.SkipPatternList, value, false); break;
    case 'Y': S.PackingText = value; break;
    default: break;
  }
}

bool ConfigurationFound() {
  dos::DosFile file;
  if (dos::OpenRead(file, ConfigurationPath()) != 0) return false;
  dos::CloseUnwritten(file);
  return true;
}

void ReadConfiguration() {
  std::string name = ConfigurationPath();
  dos::TextReader reader;
  CheckIo(dos::OpenText(reader, name), name);
  Lists = ConfigLists{};
  S.LongTempCommand.clear();
  S.LongHeaderFile.clear();
  std::string line;
  int error = 0;
  while (dos::NextLine(reader, &line, &error)) ApplyConfigurationLine(line.substr(0, 255));
  CheckIo(error, name);
  CheckIo(dos::CloseText(reader), name);
}

}  // namespace morvel
