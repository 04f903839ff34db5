#include "doscmd/parse.h"

#include <gtest/gtest.h>

namespace doscmd {
namespace {

TEST(Parse, Redirections) {
  struct Case {
    const char* line;
    const char* command;
    const char* in;
    const char* out;
    bool append;
  } cases[] = {
      {"pkunzip -o C:\\X\\DATA.ZIP C:\\X\\TEMPMVX > nul ", "pkunzip -o C:\\X\\DATA.ZIP C:\\X\\TEMPMVX  ",
       "", "nul", false},
      {"PKpak -m A B\\*.*   >nul", "PKpak -m A B\\*.*   ", "", "nul", false},
      {"PAK H C:\\T\\X.PAK <banniere > nul", "PAK H C:\\T\\X.PAK  ", "banniere", "nul", false},
      {"zoo aC x <  HDR.TXT > nul", "zoo aC x  ", "HDR.TXT", "nul", false},
      {"echo hi>>log.txt", "echo hi", "", "log.txt", true},
      {"echo a>one>two", "echo a", "", "two", false},
      {"echo \"a > b\" > c", "echo \"a > b\" ", "", "c", false},
      {"@echo off > nul", "@echo off ", "", "nul", false},
      {"plain", "plain", "", "", false},
  };
  for (auto& c : cases) {
    std::string command;
    Redirection r;
    ASSERT_TRUE(SplitRedirections(c.line, &command, &r)) << c.line;
    EXPECT_EQ(command, c.command) << c.line;
    EXPECT_EQ(r.in, c.in) << c.line;
    EXPECT_EQ(r.out, c.out) << c.line;
    EXPECT_EQ(r.append, c.append) << c.line;
  }
  std::string command;
  Redirection r;
  EXPECT_FALSE(SplitRedirections("echo x >  ", &command, &r));
  EXPECT_FALSE(SplitRedirections("sort <", &command, &r));
}

TEST(Parse, CommandWord) {
  struct Case {
    const char* text;
    const char* word;
    const char* rest;
  } cases[] = {
      {"  copy a b", "copy", " a b"},   {"echo.", "echo", "."},
      {"ECHO.hi", "ECHO", ".hi"},       {"cd..", "cd", ".."},
      {"cd\\x", "cd", "\\x"},           {"dir/w", "dir", "/w"},
      {"arcmvx", "arcmvx", ""},         {"C:\\X\\A.BAT 1", "C:\\X\\A.BAT", " 1"},
      {"echoes x", "echoes", " x"},     {"cdrom.exe", "cdrom.exe", ""},
      {"SCAN.EXE  C:\\T\\*.* /A", "SCAN.EXE", "  C:\\T\\*.* /A"},
  };
  for (auto& c : cases) {
    std::string word, rest;
    SplitCommand(c.text, &word, &rest);
    EXPECT_EQ(word, c.word) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(Parse, ArgumentsSplitAtBlanks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitArgs(" -zC:\\HDR.TXT  /WA\tC:\\X\\TEMPMVX\\*.* "),
            (V{"-zC:\\HDR.TXT", "/WA", "C:\\X\\TEMPMVX\\*.*"}));
  EXPECT_EQ(SplitArgs("a \"b c\" d\"e f\" \"\""), (V{"a", "b c", "de f", ""}));
  EXPECT_EQ(SplitArgs("   "), V{});
}

TEST(Parse, Devices) {
  struct Case {
    const char* operand;
    const char* device;
  } cases[] = {{"nul", "NUL"}, {"NUL:", "NUL"}, {"Con", "CON"},     {"C:\\X\\NUL", "NUL"},
               {"nul.txt", "NUL"}, {"null", ""}, {"CONFIG.SYS", ""}, {"banniere", ""}};
  for (auto& c : cases) EXPECT_EQ(DeviceName(c.operand), c.device) << c.operand;
}

TEST(Parse, WildcardTargetNames) {
  struct Case {
    const char* source;
    const char* pattern;
    const char* target;
  } cases[] = {
      {"readme.txt", "*.BAK", "readme.BAK"}, {"DATA.ZIP", "*.*", "DATA.ZIP"},
      {"DATA.ZIP", "NEW.*", "NEW.ZIP"},      {"DATA.ZIP", "?X??.LZH", "DXTA.LZH"},
      {"AB.C", "????????.???", "AB.C"},      {"NOEXT", "*.OLD", "NOEXT.OLD"},
      {"FILE.TXT", "*", "FILE"},             {"FILE.TXT", "PLAIN.DOC", "PLAIN.DOC"},
      {"LONGNAME.TXT", "AB*.T?", "ABNGNAME.TX"},
  };
  for (auto& c : cases)
    EXPECT_EQ(TargetName(c.source, c.pattern), c.target) << c.source << " " << c.pattern;
}

TEST(Parse, BatchLineExpansion) {
  auto env = [](const std::string& name) { return name == "TEMP" ? std::string("C:\\T") : ""; };
  std::vector<std::string> params = {"RUN", "one", "two"};
  struct Case {
    const char* line;
    const char* expanded;
  } cases[] = {
      {"echo %0 %1 %2 %3.", "echo RUN one two ."}, {"copy %1 %TEMP%\\x", "copy one C:\\T\\x"},
      {"echo 100%%", "echo 100%"},                 {"echo %MISSING%!", "echo !"},
      {"echo 50% off", "echo 50 off"},             {"echo end%", "echo end"},
  };
  for (auto& c : cases) EXPECT_EQ(ExpandBatchLine(c.line, params, env), c.expanded) << c.line;
}

TEST(Parse, DosPathArguments) {
  for (const char* yes : {"C:\\X", "c:", "c:FILE", "sub\\a.txt", "-zC:\\HDR.TXT"})
    EXPECT_TRUE(IsDosPathArg(yes)) << yes;
  for (const char* no : {"-o", "/WA", "x:qqq", "q:FILE", "1:", "file.txt", "a/b"})
    EXPECT_FALSE(IsDosPathArg(no)) << no;
}

}  // namespace
}  // namespace doscmd
