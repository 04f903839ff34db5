// The files Morvel writes under fixed names while it works: the batch files arc.bat,
// arcmvx.bat, arcscan.bat and Gorvalin.bat, and the banner file banniere. A file of one
// of these names that Morvel did not write is never overwritten or deleted.
#pragma once
#include <cstdint>
#include <string>

namespace morvel {

// The texts Morvel writes: a four-line batch file around one command, the temp-command
// batch file, the banner file.
std::string BatchText(const std::string& command, const std::string& consoleLine);
// `text` as a batch line gives it back: every percent sign doubled, so that a name such
// as %0.SQZ or %PATH%.LZH (a percent sign is valid in a DOS name) is no parameter or variable.
std::string BatchLiteral(const std::string& text);
std::string TempCommandText();
std::string BannerText();

// The first name of Morvel's own files that a file or directory of `dir` (a DOS directory
// with its trailing backslash) bears, upper case; "" when none does. With `leftOversPass`,
// a file of the form Morvel gives it does not count: a run that was killed left it, and
// the next one writes it again.
std::string OwnNameTaken(const std::string& dir, bool leftOversPass);

// Erases the files under Morvel's own names in `dir` that have the form Morvel gives them,
// left by a run that stopped early (killed, or after a virus alarm), before the walk lists
// the area: the run would write over and erase them anyway, and the walk must not meet
// them gone.
void EraseLeftOvers(const std::string& dir);

// A file Morvel has just written in the current directory, and whether it is still there
// as written: an archive member of that name, unpacked on top of it, is not.
struct WrittenFile {
  std::string name, hostName, text;
  uint32_t time = 0;
};
WrittenFile MarkWritten(const std::string& name);
bool StillAsWritten(const WrittenFile& file);

}  // namespace morvel
