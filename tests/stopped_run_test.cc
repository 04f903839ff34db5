// Runs that stop before every archive is converted: the run log names as gained or lost
// only the archives whose new archive stands in the area, and a command interpreter that
// is not there stops the run before the first archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;

// The run log's entry lines for `name`: the name, blanks, then the outcome.
int EntryLines(const std::string& log, const std::string& name) {
  std::istringstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + " ", 0) != 0) continue;
    for (const char* outcome : {" gained ", " lost ", " no change ", "PROBABLE ERROR"})
      if (line.find(outcome) != std::string::npos) ++count;
  }
  return count;
}

const char kNotFound[] = "Command interpreter not found: COMSPEC=";

struct Case {
  const char* what;
  // The COMSPEC of the run in the area given; nullptr: the one beside morvel.
  std::function<std::string(const Area&)> comspec;
  bool infected;  // DATA.ZIP holds a virus
  int exitCode;
  std::vector<std::string> logHas;  // in this order
  std::vector<std::string> outputHas;
};

std::string Missing(const Area&) { return "C:\\NOWHERE\\COMMAND.COM"; }
std::string Empty(const Area&) { return ""; }
std::string ADirectory(const Area& area) { return area.Path("bin"); }
// A file that is there but no program the host can start.
std::string NoProgram(const Area& area) {
  area.Write("bin/COMMAND.COM", "MZ but no program at all");
  fs::permissions(area.Path("bin/COMMAND.COM"), fs::perms::owner_all);
  return e2e::DosPath(area.Path("bin/COMMAND.COM"));
}
std::string NotExecutable(const Area& area) {
  area.Write("bin/COMMAND.COM", "MZ");
  fs::permissions(area.Path("bin/COMMAND.COM"), fs::perms::owner_read | fs::perms::owner_write);
  return e2e::DosPath(area.Path("bin/COMMAND.COM"));
}

TEST(StoppedRun, OnlyArchivesWithANewArchiveAreGainsAndABadComspecStopsAtStartUp) {
  const std::string nothing = "; nothing was treated";
  const Case cases[] = {
      {"missing", Missing, false, 2,
       {std::string(kNotFound) + "C:\\NOWHERE\\COMMAND.COM names no existing program" + nothing +
        "\r\n"},
       {std::string(kNotFound) + "C:\\NOWHERE\\COMMAND.COM names no existing program" + nothing +
        "\n"}},
      {"empty", Empty, false, 2,
       {std::string(kNotFound) + " names no existing program" + nothing + "\r\n"},
       {std::string(kNotFound) + " names no existing program" + nothing + "\n"}},
      {"a directory", ADirectory, false, 2, {" names no existing program" + nothing}, {kNotFound}},
      {"cannot start", NoProgram, false, 1,
       {"Used (but no file processed)", "traitement de AAA.ZIP\r\n",
        "DOS ERROR      : File access denied\r\n"},
       {}},
      {"not executable", NotExecutable, false, 1,
       {"Used (but no file processed)", "traitement de AAA.ZIP\r\n",
        "DOS ERROR      : File access denied\r\n"},
       {}},
      {"virus", nullptr, true, 154,
       {"SMTHG WRONG WITH SCAN AND DATA.ZIP\r\n", "The following files were processed",
        "  1 files processed.\r\n"},
       {"VIRUS FOUND !\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Area area;
    fs::create_directories(area.Path("bin"));
    fs::create_directories(area.Path("files"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    std::map<std::string, std::string> env = {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}};
    if (c.comspec) env["COMSPEC"] = c.comspec(area);
    e2e::MakeArchive('Z', area.Path("files/AAA.ZIP"), e2e::SampleTree(false, 3));
    e2e::Tree data = {{"README.TXT", e2e::Text(4000, 5)}};
    if (c.infected) data["GAME.COM"] = e2e::Eicar();
    e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), data);
    std::string asFound = area.Read("files/DATA.ZIP");

    e2e::Result r = e2e::RunProgram({e2e::Morvel()}, area.Path("files"), env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    std::string log = area.Exists("files/MORVEL.log") ? area.Read("files/MORVEL.log") : "";
    size_t at = 0;
    for (const std::string& text : c.logHas) {
      at = log.find(text, at);
      ASSERT_NE(at, std::string::npos) << text << "\n" << log;
    }
    for (const std::string& text : c.outputHas)
      EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    int converted = 0;
    for (std::string name : {"AAA", "DATA"}) {
      bool made = area.Exists("files/" + name + ".LZH");
      converted += made;
      EXPECT_EQ(EntryLines(log, name + ".ZIP"), made ? 1 : 0) << name << "\n" << log;
    }
    EXPECT_EQ(area.Read("files/DATA.ZIP"), asFound);
    bool balance = log.find("And the winner is") != std::string::npos ||
                   log.find("just lost another") != std::string::npos;
    EXPECT_EQ(balance, converted > 0) << log;
    if (c.exitCode == 2) {
      EXPECT_EQ(converted, 0);
      EXPECT_EQ(r.output.find("Treating"), std::string::npos) << r.output;
      EXPECT_FALSE(area.Exists("files/TEMPMVX")) << "the stop comes before the work directory";
    }
  }
}

}  // namespace
