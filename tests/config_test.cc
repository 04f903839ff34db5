// A program folder with a link to morvel and its own MORVEL.MVX, used as an operator
// would: what each key shows and does, the lists at work, the header texts, the kept
// date, the file list, and the single-archive mode with names in every form.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/host_file.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

// Runs the real program as an operator would and judges it by its output, its log and the files it
// leaves. SetUp links the program into bin/, so the MORVEL.MVX that Config writes stands beside
// the link. A test writes its configuration, archives and lists first, then calls Morvel, which
// starts the link in files/ and hands over env as it stands at that call. Each test gets a fixture
// of its own, but runs within one test share the same folder, so leftovers of one run are seen by
// the next.
struct ConfigTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    fs::create_directories(area.Path("bin"));
    fs::create_directories(area.Path("files"));
    fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    env["MORVEL_SCAN_DB"] = area.Path("EICAR.NDB");
  }
  // The text goes in as given, so a test chooses its own line ends and any closing Ctrl-Z.
  void Config(const std::string& text) { area.Write("bin/MORVEL.MVX", text); }
  // argv[0] is the path of the link, not of the program behind it, so that the configuration
  // beside the link is the one at work.
  e2e::Result Morvel(const std::vector<std::string>& args = {}, const std::string& cwd = "files") {
    std::vector<std::string> argv{area.Path("bin/morvel")};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path(cwd), env);
  }
  // The log is looked for in files/, the default working directory of Morvel; a run started with
  // another cwd would need its own path.
  std::string Log() { return area.Read("files/MORVEL.log"); }
  std::string Dos(const std::string& name) { return e2e::DosPath(area.Path(name)); }
};

TEST_F(ConfigTest, PanelRowsOfEachKey) {
  area.Write("HEADER.TXT", "Welcome to the board\r\n");
  Config("1Target is :\r\n2Beep :\r\nt zip\r\nm\r\nH " + Dos("HEADER.TXT") +
         "\r\nI Banner :\r\nS VIRSCAN /ALL\r\nV All clean\r\nN Infected !\r\n"
         "K DEL *.*\r\nP " + Dos("files/FILES.BBS") +
         "\r\nA " + Dos("HEADER.TXT") + "\r\nA C:\\NOWHERE\\ADD.TXT\r\n"
         "D FILE_ID.DIZ\r\nO echo hello\r\nX *.EXE\r\nB KEEP.ZIP\r\n; a comment\r\n"
         " A C:\\IGNORED.TXT\r\n\x1a");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Rows that end in \n must have nothing after the value. HEADER.TXT exists and so stands bare,
  // while the A file that does not exist is marked [Not Found].
  std::string want[] = {
      " Target is : ZIP",
      " Beep : ON",
      " Banner : " + Dos("HEADER.TXT"),
      " Virus Killer    : VIRSCAN /ALL\n",
      " No Virus msg    : All clean\n",
      " Virus Found msg : Infected !\n",
      " Virus Action    : DEL *.*\n",
      " Patching        : " + Dos("files/FILES.BBS") + "\n",
      " Killing file    : FILE_ID.DIZ\n",
      " Adding file     : " + Dos("HEADER.TXT") + "\n",
      " Adding file     : C:\\NOWHERE\\ADD.TXT => [Not Found]\n",
      " In temp doing   : echo hello\n",
      " Not converting  : *.EXE\n",
  };
  for (auto& w : want) EXPECT_NE(r.output.find(w), std::string::npos) << w << "\n" << r.output;
  EXPECT_EQ(r.output.find("IGNORED"), std::string::npos);
  // No list in the file: the default's problem entry for the missing board list.
  EXPECT_NE(Log().find(Dos("files/FILES.BBS") + " not found\r\n"), std::string::npos) << Log();
}

TEST_F(ConfigTest, AReadOnlyConfigurationIsRead) {
  Config("t zip\r\nP " + Dos("lists/FILES.BBS") + "\r\n");
  // This has to follow Config, which writes the file.
  e2e::MakeReadOnly(area.Path("bin/MORVEL.MVX"));
  e2e::MakeArchive('A', area.Path("files/TOOLS.ARC"), e2e::SampleTree(false));
  area.Write("lists/FILES.BBS", "TOOLS.ARC  Tools\r\n");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(" Converting into : ZIP"), std::string::npos) << r.output;
  EXPECT_TRUE(area.Exists("files/TOOLS.ZIP"));
  EXPECT_EQ(area.Read("lists/FILES.BBS"), "TOOLS.ZIP  Tools\r\n");
}

TEST_F(ConfigTest, QuietVirusMessagesAndLinuxLineEnds) {
  // The keys here end in a bare LF. Q takes away the row of the clean message, "T  a" must give
  // ARC despite two blanks and a small letter, and K holds blanks only, which counts as empty.
  Config("Q\nT  a\nK  \n");
  e2e::Result r = Morvel();
  EXPECT_NE(r.output.find(" Converting into : ARC"), std::string::npos);
  EXPECT_EQ(r.output.find("No Virus msg"), std::string::npos);
  EXPECT_EQ(r.output.find("Virus Action"), std::string::npos);  // an empty text gives no row
  r = Morvel({"Z"});
  EXPECT_NE(r.output.find(" Converting into : ZIP"), std::string::npos);  // the parameter wins
}

TEST_F(ConfigTest, ListsShapeTheNewArchive) {
  Tree tree = {{"FILE_ID.DIZ", "old description"}, {"PROG.EXE", e2e::Noise(3000)},
               {"README.TXT", e2e::Text(800)}};
  e2e::MakeArchive('Z', area.Path("files/PROG.ZIP"), tree);
  area.Write("BBSAD.TXT", "Call our board!\r\n");
  // One D and one A name a file that does not exist, and neither may stop the conversion. The O
  // commands act on the unpacked files: the copy adds NEWS.TXT and the del removes PROG.EXE.
  Config("D FILE_ID.DIZ\r\nD NOSUCH.TXT\r\nA " + Dos("BBSAD.TXT") +
         "\r\nA C:\\NOWHERE.TXT\r\nO copy README.TXT NEWS.TXT\r\nO del PROG.EXE\r\n");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  Tree back = e2e::ReadArchive('L', area.Path("files/PROG.LZH"));
  // The whole tree is compared, so a member that should have gone, such as FILE_ID.DIZ, fails the
  // test just as a missing one does.
  EXPECT_EQ(back, (Tree{{"BBSAD.TXT", "Call our board!\r\n"},
                        {"NEWS.TXT", tree["README.TXT"]},
                        {"README.TXT", tree["README.TXT"]}}));
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  EXPECT_FALSE(area.Exists("files/Gorvalin.bat"));
}

TEST_F(ConfigTest, FailingTempCommandIsLogged) {
  e2e::MakeArchive('Z', area.Path("files/PROG.ZIP"), e2e::SampleTree(false));
  // The command fails with DOS error 2, but the archive is still made and the exit code stays 0.
  Config("O type NOSUCH.TXT\r\n");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0);
  std::string text = "Error code :=   2 DOS ERROR      : File not found";
  EXPECT_NE(Log().find(text + "\r\n"), std::string::npos) << Log();
  EXPECT_NE(r.output.find(text + "\n"), std::string::npos);
  EXPECT_TRUE(area.Exists("files/PROG.LZH"));
}

TEST_F(ConfigTest, SkipListsAndKeptDate) {
  for (auto name : {"KEEP.ZIP", "GAME.ZIP", "FOX.ZIP", "TOOL.EXE"})
    e2e::MakeArchive('Z', area.Path(std::string("files/") + name), e2e::SampleTree(false));
  time_t before = 0;
  ASSERT_TRUE(dos::GetModificationTime(area.Path("files/GAME.ZIP"), &before));
  // 400 days back, far enough that the time of the run cannot pass for the kept date.
  const time_t old = before - 86400 * 400;
  ASSERT_TRUE(dos::SetModificationTime(area.Path("files/GAME.ZIP"), old));
  // "b keep.zip" in small letters must hold back KEEP.ZIP, and the wildcard holds back TOOL.EXE,
  // which is a ZIP by its content. F keeps the date of the original.
  Config("b keep.zip\r\nX FOO.ZIP\r\nX *.EXE\r\nF\r\n");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(area.Exists("files/KEEP.LZH"));
  EXPECT_FALSE(area.Exists("files/TOOL.LZH"));
  EXPECT_TRUE(area.Exists("files/FOX.LZH"));  // FOO.ZIP does not match FOX.ZIP
  EXPECT_TRUE(area.Exists("files/GAME.LZH"));
  // The total of 4 includes the two archives held back; FOX.ZIP comes before GAME.ZIP though it
  // was made after it.
  EXPECT_NE(r.output.find("Treating FOX.ZIP        1/  4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Treating GAME.ZIP       2/  4"), std::string::npos);
  time_t made = 0;
  ASSERT_TRUE(dos::GetModificationTime(area.Path("files/GAME.LZH"), &made));
  // DOS file times count in steps of two seconds, so the date may be off by that much.
  EXPECT_LE(std::abs(made - old), 2);
}

TEST_F(ConfigTest, HeaderTextAsCommentOrBanner) {
  area.Write("HDR.TXT", "Downloaded from The Night Owl BBS\r\n");
  Config("H " + Dos("HDR.TXT") + "\r\n");
  struct Case {
    char target;
    const char* ext;
  } cases[] = {{'Z', "ZIP"}, {'J', "ARJ"}, {'O', "ZOO"}, {'K', "PAK"}, {'L', "LZH"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.ext);
    // The name UP.SRC tells nothing of the kind, so it has to be found from the content. The
    // source is ARJ for the ZIP target and ZIP for the others, so each case changes the kind.
    e2e::MakeArchive(c.target == 'Z' ? 'J' : 'Z', area.Path("files/UP.SRC"), e2e::SampleTree(false));
    e2e::Result r = Morvel({"UP.SRC", std::string(1, c.target)});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string made = area.Read(std::string("files/UP.") + c.ext);
    ASSERT_FALSE(made.empty()) << r.output << Log();
    // The raw bytes are searched, so the text is found only where the archive holds it unpacked.
    bool carries = made.find("Downloaded from The Night Owl BBS") != std::string::npos;
    EXPECT_EQ(carries, c.target != 'L');  // LZH takes no header text
    EXPECT_FALSE(area.Exists("files/banniere"));
    fs::remove(area.Path("files/UP.SRC"));
    fs::remove(area.Path(std::string("files/UP.") + c.ext));
  }
}

TEST_F(ConfigTest, FileListRewrittenUnderTheNewNames) {
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false));
  e2e::MakeArchive('A', area.Path("files/TOOLS.ARC"), e2e::SampleTree(false, 2));
  // The names stand in small and capital letters, at the start of a line and within a description,
  // and the list ends in Ctrl-Z. In the result both names are in capitals and the Ctrl-Z is gone.
  std::string list = "DATA.ZIP     Data files\r\ntools.arc    Tools, see also data.zip\r\n"
                     "NOTES.TXT    Notes\r\n\x1a";
  area.Write("lists/FILES.BBS", list);
  Config("P " + Dos("lists/FILES.BBS") + "\r\n");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("lists/FILES.BBS"),
            "DATA.LZH     Data files\r\nTOOLS.LZH    Tools, see also DATA.LZH\r\nNOTES.TXT    Notes\r\n");
  EXPECT_FALSE(area.Exists("lists/ARCPATCH.mvx"));
  EXPECT_FALSE(area.Exists("files/ARCPATCH.mvx"));
  EXPECT_NE(r.output.find("TOOLS.ARC remplaced by TOOLS.LZH   1 times\n"), std::string::npos);
}

TEST_F(ConfigTest, FileListLinesAfterACtrlZComeThroughAsRead) {
  Config("P " + Dos("lists/FILES.BBS") + "\r\n");
  // A single Ctrl-Z that ends the list is dropped. Otherwise all from the first Ctrl-Z on is kept
  // byte for byte, so "data.zip again" after it keeps its old name. Text before the Ctrl-Z is
  // still a line: "more data.zip" becomes "more DATA.LZH" and gains a CR LF.
  struct Case {
    std::string after;  // what follows "DATA.ZIP  Data\r\n" in the list
    std::string kept;   // and in the rewritten list
  } cases[] = {
      {"\x1a", ""},
      {"\x1aTOOLS.ZIP  Tools\r\ndata.zip again\n", "\x1aTOOLS.ZIP  Tools\r\ndata.zip again\n"},
      {"\x1a\x1a\x1a", "\x1a\x1a\x1a"},
      {"more data.zip\x1a" + std::string(3000, 'x') + "\x1a", "more DATA.LZH\r\n\x1a" + std::string(3000, 'x') + "\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.substr(0, 30));
    e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false));
    area.Write("lists/FILES.BBS", "DATA.ZIP  Data\r\n" + c.after);
    e2e::Result r = Morvel();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(area.Read("lists/FILES.BBS"), "DATA.LZH  Data\r\n" + c.kept);
    // Both go before the next case: with DATA.LZH still there, the next run could take DATA.ZIP as
    // converted already.
    fs::remove(area.Path("files/DATA.ZIP"));
    fs::remove(area.Path("files/DATA.LZH"));
  }
}

TEST_F(ConfigTest, FileListNamesMatchOnlyAsWholeNames) {
  for (auto name : {"N.ZIP", "DATA.ZIP"}) e2e::MakeArchive('Z', area.Path(std::string("files/") + name), e2e::SampleTree(false));
  // N.ZIP is the tail of BROKEN.ZIP and DATA.ZIP the tail of BADDATA.ZIP, so a plain text search
  // would change the longer names too.
  area.Write("lists/FILES.BBS", "BROKEN.ZIP   Broken\r\nBADDATA.ZIP  Bad, see DATA.ZIP\r\n"
                                "N.ZIP        The N\r\nDATA.ZIP     Data\r\n");
  Config("P " + Dos("lists/FILES.BBS") + "\r\n");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("lists/FILES.BBS"), "BROKEN.ZIP   Broken\r\nBADDATA.ZIP  Bad, see DATA.LZH\r\n"
                                          "N.LZH        The N\r\nDATA.LZH     Data\r\n");
  // A count of 1 shows that BROKEN.ZIP was not counted as a hit.
  EXPECT_NE(r.output.find("N.ZIP remplaced by N.LZH   1 times\n"), std::string::npos) << r.output;
}

TEST_F(ConfigTest, SingleArchiveNamedInEveryForm) {
  Tree tree = e2e::SampleTree(false);
  fs::create_directories(area.Path("files/sub"));
  // In the third case source and target are both ZIP, so the new archive takes the place of the
  // old one under the same name.
  struct Case {
    std::vector<std::string> args;
    std::string made;
    bool sound;
  } cases[] = {
      {{"DATA.ZIP"}, "files/DATA.LZH", false},
      {{"data.zip", "S"}, "files/DATA.LZH", true},
      {{"DATA.ZIP", "z", "s"}, "files/DATA.ZIP", true},
      {{"sub/DATA.ZIP", "A"}, "files/sub/DATA.ARC", false},
      {{"SUB\\DATA.ZIP", "J"}, "files/sub/DATA.ARJ", false},
      {{"", "O"}, "files/sub/DATA.ZOO", false},  // filled in below: an absolute host path
      {{"", "K"}, "files/sub/DATA.PAK", false},  // and a DOS path with its drive
  };
  // These two indexes follow the order of the table; a case put in before them has to move them.
  cases[5].args[0] = area.Path("files/sub/DATA.ZIP");
  cases[6].args[0] = Dos("files/sub/DATA.ZIP");
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // The source is made under its true host name, whatever form the argument has, since
    // SUB\DATA.ZIP must reach sub/DATA.ZIP.
    std::string source = c.args[0].find("sub") != std::string::npos || c.args[0].find("SUB") != std::string::npos
                             ? "files/sub/DATA.ZIP"
                             : "files/DATA.ZIP";
    e2e::MakeArchive('Z', area.Path(source), tree);
    env["MORVEL_SPEAKER_LOG"] = area.Path("speaker.log");
    // A log left by an earlier case with sound would make a silent run look like one with sound.
    fs::remove(area.Path("speaker.log"));
    e2e::Result r = Morvel(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(area.Exists(c.made)) << r.output;
    EXPECT_EQ(r.output.find("Treating"), std::string::npos);
    // The sound option asks for the closing sweep; a run without problems is silent otherwise.
    EXPECT_EQ(!area.Read("speaker.log").empty(), c.sound);
    if (c.made != source) fs::remove(area.Path(c.made));
    fs::remove(area.Path(source));
  }
}

// The comment is taken from the end-of-central-directory record, as stored.
std::string ZipComment(const std::string& zip) {
  // The last signature is taken, as the same four bytes may occur earlier in packed data.
  size_t at = zip.rfind(std::string("PK\x05\x06", 4));
  if (at == std::string::npos || at + 22 > zip.size()) return "<no end record>";
  // The fixed part of the record is 22 bytes and its last two give the comment length, low byte
  // first: 0x39 0x00 is 57, the length expected below. Without the casts a byte from 0x80 up could
  // turn negative and spoil the sum.
  size_t size = static_cast<unsigned char>(zip[at + 20]) | static_cast<unsigned char>(zip[at + 21]) << 8;
  return zip.substr(at + 22, size);
}

TEST_F(ConfigTest, ZipCommentKeepsSingleDosLineEnds) {
  // The empty line puts two CR LF pairs side by side, where an added or lost line end would show.
  area.Write("HDR.TXT", "Downloaded from The Night Owl BBS\r\nCall 555-1234\r\n\r\nEnjoy\r\n");
  Config("H " + Dos("HDR.TXT") + "\r\n");
  e2e::MakeArchive('J', area.Path("files/UP.ARJ"), e2e::SampleTree(false));
  e2e::Result r = Morvel({"UP.ARJ", "Z"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string comment = ZipComment(area.Read("files/UP.ZIP"));
  // zip leaves out the line end of the last line.
  EXPECT_EQ(comment, "Downloaded from The Night Owl BBS\r\nCall 555-1234\r\n\r\nEnjoy");
  e2e::Result z = e2e::RunProgram({"/usr/bin/unzip", "-zq", area.Path("files/UP.ZIP")}, area.path);
  EXPECT_EQ(z.output, "Downloaded from The Night Owl BBS\nCall 555-1234\n\nEnjoy\n");
}

}  // namespace
