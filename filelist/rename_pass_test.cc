#include "filelist/rename_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "ground/state.h"
#include "platform/console/cp437.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_path.h"

namespace morvel {
namespace {

std::string Fold(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The list rewritten once per entry, each pass reading what the one before wrote, with
// the status texts that rewrite shows: a progress text whenever its percentage changes,
// and every pass's report.
struct Reference {
  std::vector<std::string> lines;
  std::string transcript;
};

// Every occurrence tried from the left, the neighbours of each looked at.
size_t FirstWhole(const std::string& line, const std::string& name) {
  for (size_t at = 0; at + name.size() <= line.size(); ++at) {
    if (line.compare(at, name.size(), name) != 0) continue;
    bool joinedBefore = at > 0 && dos::IsNameCharacter(line[at - 1]);
    bool joinedAfter = at + name.size() < line.size() && dos::IsNameCharacter(line[at + name.size()]);
    if (!joinedBefore && !joinedAfter) return at;
  }
  return std::string::npos;
}

Reference ReferencePasses(std::vector<std::string> lines,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  Reference result;
  const int32_t total = static_cast<int32_t>(lines.size() * entries.size());
  int32_t done = 0;
  int shown = -1;
  for (const auto& [oldName, newName] : entries) {
    int count = 0;
    std::vector<std::string> written;
    for (const std::string& line : lines) {
      ++done;
      size_t at = oldName.empty() ? std::string::npos : FirstWhole(Fold(line), Fold(oldName));
      if (at == std::string::npos) {
        written.push_back(line);
      } else {
        written.push_back(line.substr(0, at) + newName + line.substr(at + oldName.size()));
        ++count;
      }
      int percent = static_cast<int>(std::lround(double(done) / double(total) * 100.0));
      if (percent != shown) {
        shown = percent;
        std::ostringstream text;
        text << "Work progression " << std::string(percent < 10 ? 2 : percent < 100 ? 1 : 0, ' ')
             << percent << "%   \n";
        result.transcript += text.str();
      }
    }
    lines = written;
    std::string number = std::to_string(count);
    result.transcript += oldName + " remplaced by " + newName + " " +
                         std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number +
                         " times\n";
  }
  result.lines = lines;
  return result;
}

ListInMemory MakeList(const std::vector<std::string>& lines,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
  ListInMemory list;
  list.Lines = lines;
  list.Entries.resize(entries.size() + 1);
  for (size_t i = 0; i < entries.size(); ++i)
    list.Entries[i + 1] = {entries[i].first, entries[i].second};
  IndexOldNames(list);
  return list;
}

// All passes in order, as PatchFileList makes them.
void RunPasses(ListInMemory& list) {
  int32_t done = 0;
  const int32_t total = static_cast<int32_t>(list.Lines.size() * (list.Entries.size() - 1));
  for (size_t i = 1; i < list.Entries.size(); ++i)
    RenamePass(list, static_cast<int>(i), done, total);
  EXPECT_EQ(done, total);
}

std::vector<std::string> Patched(const std::vector<std::string>& lines,
                                 const std::vector<std::pair<std::string, std::string>>& entries) {
  screen::InitForTest();
  ListInMemory list = MakeList(lines, entries);
  RunPasses(list);
  return list.Lines;
}

std::string LastLine(const std::string& transcript) {
  size_t end = transcript.size() - 1;
  size_t start = transcript.rfind('\n', end - 1);
  return transcript.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
}

TEST(RenamePass, ReplacesTheNameAndKeepsTheDescription) {
  EXPECT_EQ(Patched({"DATA.ZIP   12345  Useful data"}, {{"DATA.ZIP", "DATA.LZH"}}),
            std::vector<std::string>{"DATA.LZH   12345  Useful data"});
  EXPECT_EQ(LastLine(screen::TranscriptForTest()), "DATA.ZIP remplaced by DATA.LZH   1 times");
}

TEST(RenamePass, LowerCaseInTheListIsMatchedAndTheNewNameGoesInAsStored) {
  EXPECT_EQ(Patched({"data.zip the data"}, {{"DATA.ZIP", "DATA.LZH"}}),
            std::vector<std::string>{"DATA.LZH the data"});
  EXPECT_EQ(Patched({"Data.Zip"}, {{"data.zip", "x.lzh"}}), std::vector<std::string>{"x.lzh"});
}

TEST(RenamePass, OnlyTheFirstOccurrenceOfALineAndTheLineCountsOnce) {
  EXPECT_EQ(Patched({"DATA.ZIP see also DATA.ZIP", "none", "x DATA.ZIP"},
                    {{"DATA.ZIP", "DATA.LZH"}}),
            (std::vector<std::string>{"DATA.LZH see also DATA.ZIP", "none", "x DATA.LZH"}));
  EXPECT_EQ(LastLine(screen::TranscriptForTest()), "DATA.ZIP remplaced by DATA.LZH   2 times");
}

TEST(RenamePass, TheOldNameMatchesOnlyAsAWholeName) {
  struct Case {
    std::string line, oldName, expected;
  } cases[] = {
      {"BROKEN.ZIP  broken", "N.ZIP", "BROKEN.ZIP  broken"},
      {"BADDATA.ZIP bad", "DATA.ZIP", "BADDATA.ZIP bad"},
      {"DATA.ZIPPED", "DATA.ZIP", "DATA.ZIPPED"},
      {"DATA.ZIP.BAK", "DATA.ZIP", "DATA.ZIP.BAK"},
      {"BAD_DATA.ZIP DATA.ZIP", "DATA.ZIP", "BAD_DATA.ZIP NEW.LZH"},  // the first whole one
      {"\x82" "DATA.ZIP", "DATA.ZIP", "\x82" "DATA.ZIP"},  // e acute is a name character
      {"DATA.ZIP", "DATA.ZIP", "NEW.LZH"},
      {"C:\\FILES\\DATA.ZIP,", "DATA.ZIP", "C:\\FILES\\NEW.LZH,"},
      {"(see DATA.ZIP)", "DATA.ZIP", "(see DATA.ZIP)"},  // '(' and ')' are name characters
      {"[DATA.ZIP]", "DATA.ZIP", "[NEW.LZH]"},
      {"\"data.zip\"", "DATA.ZIP", "\"NEW.LZH\""},
      {"DATA.ZIP\tx", "DATA.ZIP", "NEW.LZH\tx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Patched({c.line}, {{c.oldName, "NEW.LZH"}}), std::vector<std::string>{c.expected})
        << c.line;
}

TEST(RenamePass, OnlyATooZAreFolded) {
  // 0x82 and 0x90 are e and E acute, '{' and '[' and '`' and '@' differ by 0x20 as well.
  EXPECT_EQ(Patched({"\x82T\x82.ZIP", "[X].ZIP", "@.ZIP"},
                    {{"\x90T\x90.ZIP", "N"}, {"{X}.ZIP", "N"}, {"`.ZIP", "N"}}),
            (std::vector<std::string>{"\x82T\x82.ZIP", "[X].ZIP", "@.ZIP"}));
  EXPECT_EQ(Patched({"\x82T\x82.ZIP"}, {{"\x82t\x82.zip", "N"}}), std::vector<std::string>{"N"});
}

TEST(RenamePass, APassThatChangesNothingReportsZero) {
  EXPECT_EQ(Patched({"", "nothing here"}, {{"DATA.ZIP", "DATA.LZH"}}),
            (std::vector<std::string>{"", "nothing here"}));
  EXPECT_EQ(LastLine(screen::TranscriptForTest()), "DATA.ZIP remplaced by DATA.LZH   0 times");
}

TEST(RenamePass, ProgressCountsTheLinesOfAllPasses) {
  screen::InitForTest();
  ListInMemory list =
      MakeList(std::vector<std::string>(10, "line"), {{"A", "B"}, {"C", "D"}, {"E", "F"}});
  int32_t done = 0;
  RenamePass(list, 1, done, 30);
  EXPECT_EQ(done, 10);
  std::string transcript = screen::TranscriptForTest();
  // 1 of 30 lines is 3 %, and every change of the percentage is shown once.
  EXPECT_EQ(transcript.substr(0, transcript.find('\n')), "Work progression   3%   ");
  EXPECT_EQ(transcript,
            "Work progression   3%   \nWork progression   7%   \nWork progression  10%   \n"
            "Work progression  13%   \nWork progression  17%   \nWork progression  20%   \n"
            "Work progression  23%   \nWork progression  27%   \nWork progression  30%   \n"
            "Work progression  33%   \nA remplaced by B   0 times\n");
}

TEST(RenamePass, LongLinesComeThroughWhole) {
  std::string head = std::string(279, 'x') + " ", tail = " " + std::string(299, 'y');
  EXPECT_EQ(Patched({head + "data.zip" + tail}, {{"DATA.ZIP", "DATA.LZH"}}),
            std::vector<std::string>{head + "DATA.LZH" + tail});
  EXPECT_EQ(Patched({std::string(600, 'q')}, {{"DATA.ZIP", "DATA.LZH"}}),
            std::vector<std::string>{std::string(600, 'q')});
}

TEST(RenamePass, EachPassSeesTheOnesBefore) {
  // A chain A -> B -> C, a new name that holds its old one, a new name that makes an
  // old name of a later entry appear across its edge, and an entry renamed to itself.
  EXPECT_EQ(Patched({"A.ZIP"}, {{"A.ZIP", "B.ZIP"}, {"B.ZIP", "C.ZIP"}}),
            std::vector<std::string>{"C.ZIP"});
  EXPECT_EQ(Patched({"B.ZIP A.ZIP"}, {{"A.ZIP", "B.ZIP"}, {"B.ZIP", "C.ZIP"}}),
            std::vector<std::string>{"C.ZIP B.ZIP"});
  EXPECT_EQ(Patched({"A.ZIP"}, {{"B.ZIP", "C.ZIP"}, {"A.ZIP", "B.ZIP"}}),
            std::vector<std::string>{"B.ZIP"});
  EXPECT_EQ(Patched({"X A"}, {{"A", "A A"}, {"A", "A A"}, {"X A", "Q"}}),
            std::vector<std::string>{"Q A A"});
  EXPECT_EQ(Patched({"P [Q] S"}, {{"[Q]", "Q R"}, {"P Q", "!"}}),
            std::vector<std::string>{"! R S"});
  EXPECT_EQ(Patched({"ab [ ] cd"}, {{"[ ]", ""}, {"AB  CD", "-"}}), std::vector<std::string>{"-"});
  EXPECT_EQ(Patched({"data.lzh"}, {{"DATA.LZH", "DATA.LZH"}}),
            std::vector<std::string>{"DATA.LZH"});
}

TEST(RenamePass, AgreesWithTheRewriteOfTheWholeListPerEntry) {
  std::mt19937 random(1993);
  const std::string alphabet = "aAbB.zZ\x82\x90{[ +";
  auto text = [&](int low, int high, const std::string& letters) {
    std::string out(std::uniform_int_distribution<int>(low, high)(random), ' ');
    for (char& c : out) c = letters[random() % letters.size()];
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::pair<std::string, std::string>> entries;
    int count = 1 + random() % 8;
    for (int i = 0; i < count; ++i) {
      std::string oldName = text(1, random() % 4 ? 4 : 12, random() % 3 ? "aAbB." : alphabet);
      std::string newName;
      switch (random() % 5) {
        case 0: newName = oldName; break;                            // renamed to itself
        case 1: newName = text(0, 2, alphabet) + oldName; break;     // holds its old name
        case 2: newName = entries.empty() ? "" : entries[random() % entries.size()].first; break;
        default: newName = text(0, 5, alphabet);
      }
      if (random() % 4 == 0 && !entries.empty())
        oldName = entries[random() % entries.size()].second;  // a chain
      if (oldName.empty()) oldName = "a";
      entries.push_back({oldName, newName});
    }
    std::vector<std::string> lines(random() % 12);
    for (std::string& line : lines) line = text(0, random() % 4 ? 24 : 300, alphabet);

    Reference expected = ReferencePasses(lines, entries);
    screen::InitForTest();
    ListInMemory list = MakeList(lines, entries);
    RunPasses(list);
    ASSERT_EQ(list.Lines, expected.lines) << "round " << round;
    ASSERT_EQ(screen::TranscriptForTest(), cp437::ToUtf8(expected.transcript)) << "round " << round;
  }
}

}  // namespace
}  // namespace morvel
