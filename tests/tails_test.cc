// Every command tail and batch line of a conversion, in order, to the byte, as a
// recording interpreter named by COMSPEC sees them; the real interpreter does the work.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/archives.h"
#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;

struct TailsTest : testing::Test {
  e2e::Area area;
  std::string main, temp;  // DOS forms of the archive directory and the work directory
  std::map<std::string, std::string> env;
  void SetUp() override {
    fs::create_directories(area.Path("files"));
    main = e2e::DosPath(area.Path("files"));
    temp = main + "\\TEMPMVX";
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    env = {{"COMSPEC", e2e::BuildDir() + "/record_cmd"},
           {"MORVEL_RECORD_NEXT", e2e::BuildDir() + "/doscmd"},
           {"MORVEL_RECORD_LOG", area.Path("tails.log")},
           {"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}};
  }
  std::string Recorded(const std::vector<std::string>& args) {
    fs::remove(area.Path("tails.log"));
    std::vector<std::string> argv{e2e::Morvel()};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::Result r = e2e::RunProgram(argv, area.Path("files"), env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return area.Read("tails.log");
  }
  static std::string Batch(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& l : lines) text += "  | " + l + "\r\n";
    return text;
  }
  std::string Scan() const {
    return "TAIL /C arcscan.bat\n" +
           Batch({"@echo off > nul", "CTTY NUL",
                  "SCAN.EXE  " + temp + "\\*.* /A /NOMEM /NOPAUSE /FR /BELL", "CTTY CON"});
  }
  std::string Place(const std::string& made) const {
    return "TAIL /c copy " + temp + "\\" + made + " " + main + " > nul\n" + "TAIL /C del " +
           temp + "\\" + made + " > nul\n";
  }
};

TEST_F(TailsTest, UnpackTailOfEveryKind) {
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
      for (size_t at; (at = unpack.find(key)) != std::string::npos;) unpack.replace(at, key.size(), value);
    };
    replace("{LZH}", Batch({"@echo off > nul", "CTTY NUL", "lha x {A}DATA.LZH ", "CTTY CON"}));
    replace("{SQZ}", Batch({"@echo off > nul", "CTTY NUL", "sqz e {A}DATA.SQZ > nul", "CTTY CON"}));
    replace("{A}", main + "\\");
    replace("{T}", temp);
    std::string target = c.kind == 'Z' ? "J" : "Z";
    std::string made = std::string("DATA.") + (c.kind == 'Z' ? "ARJ" : "ZIP");
    std::string pack = c.kind == 'Z'
                           ? "TAIL /c ARJ m -e -i -y -jm " + temp + "\\DATA.ARJ " + temp + "\\*.*   > nul\n"
                           : "TAIL /c PKzip -m " + temp + "\\DATA.ZIP " + temp + "\\*.*   >nul\n";
    EXPECT_EQ(Recorded({c.name, target}),
              unpack + Scan() + "TAIL /C attrib -R -H C: /S > nul\n" + pack + Place(made));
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
    std::string source = c.target == 'Z' ? "DATA.ARJ" : "DATA.ZIP";
    e2e::MakeArchive(c.target == 'Z' ? 'J' : 'Z', area.Path("files/" + source), e2e::SampleTree(false));
    std::string pack = c.tail;
    auto replace = [&](const std::string& key, const std::string& value) {
      for (size_t at; (at = pack.find(key)) != std::string::npos;) pack.replace(at, key.size(), value);
    };
    replace("{LZH}", Batch({"@echo off > nul", "CTTY NUL", "lha /n m {T}\\DATA.LZH {T}\\*.*  > nul", "Ctty CON"}));
    replace("{SQZ}", Batch({"@echo off > nul", "CTTY NUL", "sqz U DATA.SQZ {T}\\*.*  > nul", "Ctty CON"}));
    replace("{T}", temp);
    std::string unpack = c.target == 'Z'
                             ? "TAIL /c arj E -i -y " + main + "\\DATA.ARJ  " + temp + "\\  > nul\n"
                             : "TAIL /c pkunzip -o " + main + "\\DATA.ZIP " + temp + " > nul \n";
    EXPECT_EQ(Recorded({source, std::string(1, c.target)}),
              unpack + Scan() + "TAIL /C attrib -R -H C: /S > nul\n" + pack + Place(c.made));
    EXPECT_TRUE(area.Exists("files/" + c.made));
    fs::remove(area.Path("files/" + source));
    fs::remove(area.Path("files/" + c.made));
  }
}

}  // namespace
