// The text rules of the command line: redirections, the command word, DOS arguments,
// batch parameters and the names that a wildcard target gives.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace doscmd {

struct Redirection {
  std::string in;   // file after '<', "" for none
  std::string out;  // file after '>' or '>>', "" for none
  bool append = false;
};

// Takes the redirections out of a command line; the file name may follow the sign with
// or without blanks and ends at a blank or another sign. The last of each kind counts.
// False when a sign has no file name.
bool SplitRedirections(const std::string& line, std::string* command, Redirection* redirection);

// The command word and what follows it. The word ends at a blank, a tab or one of "/=;,";
// "echo." and "cd.." style words are split after the built-in's name.
void SplitCommand(const std::string& text, std::string* word, std::string* rest);

// Arguments as a DOS program gets them: split at blanks and tabs; a part in double quotes
// keeps its blanks and loses the quotes.
std::vector<std::string> SplitArgs(const std::string& text);

// "NUL" or "CON" when the operand names that device (any case, optional colon, any
// directory or extension before it as DOS allows), else "".
std::string DeviceName(const std::string& operand);

bool HasWildcard(const std::string& text);

// The name that a wildcard target gives a source name, character by character as DOS
// does: '?' takes the source's character, '*' the rest of the source's part (name or
// extension), any other character stays. TargetName("readme.txt", "*.BAK") is "readme.BAK".
std::string TargetName(const std::string& source, const std::string& pattern);

// A batch line with %0..%9 (`params`, from the current shift on), %% and %NAME% replaced.
std::string ExpandBatchLine(const std::string& line, const std::vector<std::string>& params,
                            const std::function<std::string(const std::string&)>& env);

// An argument that names a DOS path: a known drive's letter and colon first (C: or one
// mounted by MORVEL_DRIVE_<L>), or a backslash anywhere.
bool IsDosPathArg(const std::string& arg);

std::string Trim(const std::string& text);
// The line without the blanks and '@' signs before its command; `silent` tells whether
// there was an '@'.
std::string StripAt(const std::string& line, bool* silent);
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace doscmd
