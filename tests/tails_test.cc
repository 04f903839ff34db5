// Every command tail and batch line of a conversion, in order, to the byte, as a
// recording interpreter named by COMSPEC sees them; the real interpreter does the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;

// The fixture puts the recorder in COMSPEC's place, with the real interpreter named as the next
// one, so a conversion runs in full while its tails are logged. The helpers build the expected log
// text in pieces, and a test joins them in the order the steps must run.
struct TailsTest : testing::Test {
  e2e::Area area;
  // The archive directory (the area, a drive of its own) and the work directory in DOS form.
  std::string main = "D:", temp = "D:\\TEMPMVX";
  // A test may add to this map before a run, as the drive and scanner cases do. A value stays for
  // the later runs of the same test until it is overwritten.
  std::map<std::string, std::string> env;
  void SetUp() override {
    fs::create_directories(area.Path("files"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    env = {{"COMSPEC", e2e::BuildDir() + "/record_cmd"},
           {"MORVEL_RECORD_NEXT", e2e::BuildDir() + "/doscmd"},
           {"MORVEL_RECORD_LOG", area.Path("tails.log")},
           {"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}};
  }
  // Runs one conversion and returns the whole log of it. The old log goes first, so that what is
  // read back belongs to this run alone. A non-zero exit code is reported with the program's
  // output, but the log is still returned for the caller's comparison.
  std::string Recorded(const std::vector<std::string>& args, const std::string& program = e2e::Morvel(),
                       const std::string& cwd = "files") {
    fs::remove(area.Path("tails.log"));
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::Result r = e2e::RunProgram(argv, area.Path(cwd), env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return area.Read("tails.log");
  }
  // Formats batch lines as the log shows them below their tail: "CTTY NUL" becomes "  | CTTY NUL"
  // with CR LF, while a TAIL line ends in a bare newline. Both endings count, because the
  // comparison is exact.
  static std::string Batch(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& l : lines) text += "  | " + l + "\r\n";
    return text;
  }
  // The scan step stands between unpacking and the attribute reset in each full expectation. The
  // console is switched to NUL before the scanner and back to CON after it, and the order of the
  // four lines is checked as well.
  std::string Scan() const {
    return "TAIL /C arcscan.bat\n" +
           Batch({"@echo off > nul", "CTTY NUL",
                  "SCAN.EXE  " + temp + "\\*.* /A /NOMEM /NOPAUSE /FR /BELL", "CTTY CON"});
  }
  std::string Place(const std::string& made) const {
    return "TAIL /c copy " + temp + "\\" + made + " " + main + "\\ > nul\n" + "TAIL /C del " +
           temp + "\\" + made + " > nul\n";
  }
};

TEST_F(TailsTest, UnpackTailOfEveryKind) {
  // Uneven blanks, letter case and the trailing space before a newline are part of the
  // expectation, so don't tidy them. The ZOO, LZH and SQZ commands carry no {T}, since they don't
  // name the work directory.
  struct Case {
    char kind;
    std::string name;
    std::string tail;
  } cases[] = {
      {'Z', "DATA.ZIP", "TAIL /c pkunzip -o {A}DATA.ZIP {T} > nul \n"},
      {'A', "DATA.ARC", "TAIL /c pkunpak {A}DATA.ARC {T}\\  > nul\n"},
      {'K', "DATA.PAK", "TAIL /c pak e /WA {A}DATA.PAK {T}\\   > nul\n"},
      {'J', "DATA.ARJ", "TAIL /c arj E -i -y {A}DATA.ARJ  {T}\\  > nul\n"},
      {'O', "DATA.ZOO", "TAIL /c zoo x:qqq {A}DATA.ZOO\n"},
      {'L', "DATA.LZH", "TAIL /C arcmvx.bat\n{LZH}"},
      {'Q', "DATA.SQZ", "TAIL /C arcmvx\n{SQZ}"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::MakeArchive(c.kind, area.Path("files/" + c.name), e2e::SampleTree(false));
    std::string unpack = c.tail;
    auto replace = [&](const std::string& key, const std::string& value) {
      // Searches from the start after each replacement until the key is gone, so a value must
      // never contain its own key or the loop would not end.
      for (size_t at; (at = unpack.find(key)) != std::string::npos;) unpack.replace(at, key.size(), value);
    };
    // The batch bodies go in before {A} and {T} are replaced, because they bring an {A} of their
    // own. In the other order that {A} would stay in the expected text.
    replace("{LZH}", Batch({"@echo off > nul", "CTTY NUL", "lha x {A}DATA.LZH ", "CTTY CON"}));
    replace("{SQZ}", Batch({"@echo off > nul", "CTTY NUL", "sqz e {A}DATA.SQZ > nul", "CTTY CON"}));
    replace("{A}", main + "\\");
    replace("{T}", temp);
    // The target must differ from the source kind, so a ZIP source is converted to ARJ and every
    // other kind to ZIP. The pack tail and the name of the new archive follow from the same
    // choice.
    std::string target = c.kind == 'Z' ? "J" : "Z";
    std::string made = std::string("DATA.") + (c.kind == 'Z' ? "ARJ" : "ZIP");
    std::string pack = c.kind == 'Z'
                           ? "TAIL /c ARJ m -e -i -y -jm " + temp + "\\DATA.ARJ " + temp + "\\*.*   > nul\n"
                           : "TAIL /c PKzip -m " + temp + "\\DATA.ZIP " + temp + "\\*.*   >nul\n";
    EXPECT_EQ(Recorded({c.name, target}),
              unpack + Scan() + "TAIL /C attrib -R -H D: /S > nul\n" + pack + Place(made));
    // All cases share one directory and the name DATA, so source and result both go before the
    // next round. Otherwise a DATA.ZIP made in one case would still lie there in the next.
    fs::remove(area.Path("files/" + c.name));
    fs::remove(area.Path("files/" + made));
  }
}

TEST_F(TailsTest, PackTailOfEveryTarget) {
  struct Case {
    char target;
    std::string made;
    std::string tail;
  } cases[] = {
      {'A', "DATA.ARC", "TAIL /c PKpak -m {T}\\DATA.ARC {T}\\*.*   >nul\n"},
      {'J', "DATA.ARJ", "TAIL /c ARJ m -e -i -y -jm {T}\\DATA.ARJ {T}\\*.*   > nul\n"},
      {'K', "DATA.PAK", "TAIL /c PAK M /WA /P {T}\\DATA.PAK {T}\\*.*   >nul\n"},
      {'L', "DATA.LZH", "TAIL /c arc.bat\n{LZH}"},
      {'O', "DATA.ZOO", "TAIL /c zoo aMPP:qqqh {T}\\DATA.ZOO {T}\\*.*\n"},
      {'Q', "DATA.SQZ", "TAIL /c arc.bat\n{SQZ}TAIL /C attrib -R *.* > nul\n"},
      {'Z', "DATA.ZIP", "TAIL /c PKzip -m {T}\\DATA.ZIP {T}\\*.*   >nul\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.made);
    // The mirror of the unpack test: the source is a ZIP unless ZIP is the target, when it is an
    // ARJ. The unpack tail therefore has just two forms, while the pack tail changes with each
    // case.
    std::string source = c.target == 'Z' ? "DATA.ARJ" : "DATA.ZIP";
    e2e::MakeArchive(c.target == 'Z' ? 'J' : 'Z', area.Path("files/" + source), e2e::SampleTree(false));
    std::string pack = c.tail;
    auto replace = [&](const std::string& key, const std::string& value) {
      for (size_t at; (at = pack.find(key)) != std::string::npos;) pack.replace(at, key.size(), value);
    };
    // Here too the bodies precede {T}, which they contain. The closing line is spelled "Ctty CON"
    // in the pack batches but "CTTY CON" in the unpack and scan batches, and the byte comparison
    // tells them apart.
    replace("{LZH}", Batch({"@echo off > nul", "CTTY NUL", "lha /n m {T}\\DATA.LZH {T}\\*.*  > nul", "Ctty CON"}));
    replace("{SQZ}", Batch({"@echo off > nul", "CTTY NUL", "sqz U DATA.SQZ {T}\\*.*  > nul", "Ctty CON"}));
    replace("{T}", temp);
    std::string unpack = c.target == 'Z'
                             ? "TAIL /c arj E -i -y " + main + "\\DATA.ARJ  " + temp + "\\  > nul\n"
                             : "TAIL /c pkunzip -o " + main + "\\DATA.ZIP " + temp + " > nul \n";
    EXPECT_EQ(Recorded({source, std::string(1, c.target)}),
              unpack + Scan() + "TAIL /C attrib -R -H D: /S > nul\n" + pack + Place(c.made));
    EXPECT_TRUE(area.Exists("files/" + c.made));
    fs::remove(area.Path("files/" + source));
    fs::remove(area.Path("files/" + c.made));
  }
}

// The tails that carry the header text (the H key), below the operator's drive F: so that
// every path has a known length. A tail longer than 126 characters never reaches the
// interpreter: from the deeper directory the ARJ and ZOO tails with the header and the
// PAK tail are refused, with the archive kept as found.
TEST_F(TailsTest, HeaderTailsAndNoneLongerThan126) {
  fs::create_directories(area.Path("bin"));
  // The program is started through this link so that the MORVEL.MVX written to bin lies beside the
  // path it is run by, and the build directory needs no configuration file.
  fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
  area.Write("HDR.TXT", "Downloaded from The Night Owl BBS\r\n");
  area.Write("bin/MORVEL.MVX", "H F:\\HDR.TXT\r\n");
  env["MORVEL_DRIVE_F"] = area.path;
  // These 35 characters make the DOS directory 38 long with "F:\". Counted from "/c", the PKzip
  // tail is then 125 characters and still fits in 126, while PAK comes to 129, ZOO to 142 and ARJ
  // to 151. Changing the length of a name here can move a case across the limit.
  const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD";
  struct Case {
    std::string dir;
    char target;
    std::string tails;  // {D}: the directory in DOS form
  } cases[] = {
      {"FILES", 'Z',
       "TAIL /c PKzip -m {D}\\TEMPMVX\\DATA.ZIP {D}\\TEMPMVX\\*.*   >nul\n"
       "TAIL /c Pkzip -z {D}\\TEMPMVX\\DATA.ZIP <F:\\HDR.TXT >nul\n"},
      {"FILES", 'J',
       "TAIL /c ARJ m -e -i -y -jm -C {D}\\TEMPMVX\\DATA.ARJ {D}\\TEMPMVX\\*.* -zF:\\HDR.TXT  > nul\n"},
      {"FILES", 'O',
       "TAIL /C zoo aMPP:qqqhC {D}\\TEMPMVX\\DATA.ZOO {D}\\TEMPMVX\\*.* <F:\\HDR.TXT > nul\n"},
      {"FILES", 'K',
       "TAIL /c PAK M /WA /P {D}\\TEMPMVX\\DATA.PAK {D}\\TEMPMVX\\*.*   >nul\n"
       "TAIL /c PAK H {D}\\TEMPMVX\\DATA.PAK <banniere > nul\n"},
      {deep, 'Z',
       "TAIL /c PKzip -m {D}\\TEMPMVX\\DATA.ZIP {D}\\TEMPMVX\\*.*   >nul\n"
       "TAIL /c Pkzip -z {D}\\TEMPMVX\\DATA.ZIP <F:\\HDR.TXT >nul\n"},
      {deep, 'J', ""},
      {deep, 'O', ""},
      {deep, 'K', ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.dir + " " + c.target);
    std::string dosDir = "F:\\" + c.dir;
    std::replace(dosDir.begin(), dosDir.end(), '/', '\\');
    std::string want = c.tails;
    for (size_t at; (at = want.find("{D}")) != std::string::npos;) want.replace(at, 3, dosDir);
    fs::create_directories(area.Path(c.dir));
    std::string source = c.target == 'Z' ? "DATA.ARJ" : "DATA.ZIP";
    e2e::MakeArchive(c.target == 'Z' ? 'J' : 'Z', area.Path(c.dir + "/" + source), e2e::SampleTree(false));
    std::string got = Recorded({source, std::string(1, c.target)}, area.Path("bin/morvel"), c.dir);
    // The pack tails: after the attribute reset, up to the copy of a new archive, if any.
    std::string reset = "TAIL /C attrib -R -H F: /S > nul\n";
    size_t from = got.find(reset);
    // This must stop the test: adding to npos would wrap round and the comparison below would
    // start at a meaningless place.
    ASSERT_NE(from, std::string::npos) << got;
    from += reset.size();
    // When no copy follows, find gives npos and the huge count is cut to the end of the log. A
    // refused case with empty tails thus demands that nothing at all was run after the attribute
    // reset.
    EXPECT_EQ(got.substr(from, got.find("TAIL /c copy ", from) - from), want);
    std::string made = std::string("DATA.") + e2e::Extension(c.target);
    EXPECT_EQ(area.Exists(c.dir + "/" + made), !want.empty()) << made;
    EXPECT_TRUE(area.Exists(c.dir + "/" + source));
    fs::remove_all(area.Path(c.dir));
  }
}

}  // namespace

// A command that DOS would cut is never run: the step is refused before the interpreter
// starts anything, the log and the screen say which command, how long it is and what
// shortens it, and the archive stays as found with nothing left beside it.
TEST_F(TailsTest, ACommandLongerThanDosTakesIsNeverRun) {
  fs::create_directories(area.Path("bin"));
  fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
  // A header file of 66 characters in DOS form, neither in the area nor beside the program.
  std::string hdrDir = area.path + "/HEADERS";
  while (hdrDir.size() < 56) hdrDir += "/H";
  // Exactly 56 characters, which become 66 in DOS form: two more from DosPath and eight for
  // "\HDR.TXT". The longer directory adds a slash and 15 letters, hence 82. The assertions on both
  // sizes guard the numbers that the cases rely on.
  hdrDir.resize(56, 'H');
  area.Write(hdrDir.substr(area.path.size() + 1) + "/HDR.TXT", "Downloaded from The Night Owl BBS\r\n");
  const std::string hdr = e2e::DosPath(hdrDir) + "\\HDR.TXT";
  ASSERT_EQ(hdr.size(), 66u);
  // One of 82, longer than the configuration keeps.
  const std::string longDir = hdrDir + "/" + std::string(15, 'L');
  area.Write(longDir.substr(area.path.size() + 1) + "/HDR.TXT", "Downloaded from The Night Owl BBS\r\n");
  const std::string longHdr = e2e::DosPath(longDir) + "\\HDR.TXT";
  ASSERT_EQ(longHdr.size(), 82u);
  // With the header name of 66 characters this tail is 135 long, over the limit of 126. The name
  // itself is within the 70 that the configuration allows, so the command line check is the one
  // that refuses it.
  const std::string arjTail = "/c ARJ m -e -i -y -jm -C D:\\TEMPMVX\\DATA.ARJ D:\\TEMPMVX\\*.* -z" + hdr + "  > nul";
  const std::string scanner = "VIRSCAN.EXE /" + std::string(50, 'S'), scanParams(60, 'P');
  // A batch line has a limit of its own, 127 rather than 126. This one is 63 characters of
  // scanner, 16 for the work directory pattern with its blanks and 60 of parameters, 139 in all.
  const std::string scanLine = scanner + " D:\\TEMPMVX\\*.* " + scanParams;
  const std::string temp = "echo " + std::string(80, 'x');
  struct Case {
    std::string config, target, scan, scanpar;
    std::string refused, logged, notRun;
  } cases[] = {
      {"H " + hdr + "\r\n", "J", "", "",
       "ARJ command line of " + std::to_string(arjTail.size()) + " characters, DOS allows 126",
       ": give " + e2e::DosPath(hdrDir) + " a drive letter (MORVEL_DRIVE_", "TAIL /c ARJ"},
      {"H " + longHdr + "\r\n", "O", "", "", "header file of 82 characters, MORVEL.MVX allows 70",
       ": give " + e2e::DosPath(longDir) + " a drive letter (MORVEL_DRIVE_", "TAIL /C zoo"},
      {"", "Z", scanner, scanParams, "VIRSCAN.EXE command line of " + std::to_string(scanLine.size()) + " characters, DOS allows 127",
       ": shorten it; nothing was run, DATA.ZIP kept as found\r\n", "TAIL /C arcscan.bat"},
      {"O " + temp + "\r\n", "Z", "", "", "echo command line of 85 characters, MORVEL.MVX allows 76",
       ": shorten it; nothing was run, DATA.ZIP kept as found\r\n", "gorvalin"},
  };
  // Made once for all cases: each of them must leave it untouched, and the run after the loop
  // converts the same archive.
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(true));
  const std::string asFound = area.Read("files/DATA.ZIP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    area.Write("bin/MORVEL.MVX", c.config);
    env["scan"] = c.scan;
    env["scanpar"] = c.scanpar;
    fs::remove(area.Path("tails.log"));
    e2e::Result r = e2e::RunProgram({area.Path("bin/morvel"), "DATA.ZIP", c.target}, area.Path("files"), env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string tails = area.Read("tails.log");
    EXPECT_EQ(tails.find(c.notRun), std::string::npos) << tails;
    // The unpack tail shows that the run did reach the archive, so the missing command above was
    // refused and not merely never arrived at.
    EXPECT_NE(tails.find("TAIL /c pkunzip"), std::string::npos) << tails;
    std::string log = area.Read("files/MORVEL.log");
    EXPECT_NE(log.find(c.refused + c.logged), std::string::npos) << log;
    EXPECT_NE(r.output.find(c.refused + ": not run\n"), std::string::npos) << r.output;
    EXPECT_TRUE(area.Read("files/DATA.ZIP") == asFound);
    EXPECT_EQ(area.List("files"), (std::vector<std::string>{"DATA.ZIP", "MORVEL.log"}));
    // Without this, a message from an earlier case could satisfy the search in the next one.
    fs::remove(area.Path("files/MORVEL.log"));
  }
  // The remedy the log gives: the header's directory as a drive of the operator's.
  area.Write("bin/MORVEL.MVX", "H " + hdr + "\r\n");
  env["scan"] = env["scanpar"] = "";
  // The configuration still gives the header by its long name, but with this drive the tail says
  // H:\HDR.TXT, 10 characters in place of 66. The ARJ tail shrinks from 135 to 79 and is run.
  env["MORVEL_DRIVE_H"] = hdrDir;
  e2e::Result r = e2e::RunProgram({area.Path("bin/morvel"), "DATA.ZIP", "J"}, area.Path("files"), env);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(area.Read("tails.log").find("-zH:\\HDR.TXT  > nul\n"), std::string::npos) << area.Read("tails.log");
  EXPECT_NE(area.Read("files/DATA.ARJ").find("The Night Owl BBS"), std::string::npos);
}
