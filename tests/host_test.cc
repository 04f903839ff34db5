// Morvel at home on a Linux host: installed under a prefix and run through its link,
// its manual pages, --version and --help, the dry run, the summary for scripts and the
// problem lines on standard error; and the operator's mends that came with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

struct HostTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override { env = e2e::Install(area); }
  void Config(const std::string& text) { area.Write("bin/MORVEL.MVX", text); }
  e2e::Result Morvel(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{area.Path("bin/morvel")};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path("files"), env, "", e2e::Streams::kApart);
  }
  std::string Log() { return area.Read("files/MORVEL.log"); }
  std::string Dos(const std::string& name) { return e2e::DosPath(area.Path(name)); }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The last volume of a ZIP split over three disks.
std::string SplitZip() {
  std::string split = e2e::StoredZip({{"PART.TXT", "the last part of a split archive"}});
  split[e2e::EndRecordOffset(split) + 4] = 2;  // this disk: the third
  split[e2e::EndRecordOffset(split) + 6] = 2;  // the directory's disk
  return split;
}

// Every file below dir with its bytes and modification time, directories too.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const std::string& dir) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const std::string& name : e2e::ListDir(dir, e2e::Depth::kAll))
    files[name] = {e2e::FileContents(dir + "/" + name), fs::last_write_time(dir + "/" + name)};
  return files;
}

TEST(InstalledTest, TheLinkConvertsFromAnotherDirectoryAndTheManualsRender) {
  Area area;
  std::string dest = area.Sub("dest");
  area.Sub("files");
  e2e::Result install = e2e::RunProgram({"cmake", "--install", e2e::BuildDir(), "--prefix", "/opt/bbs", "--strip"},
                                        "", {{"DESTDIR", dest}});
  ASSERT_EQ(install.exitCode, 0) << install.output;
  std::string prefix = dest + "/opt/bbs";
  EXPECT_EQ(fs::read_symlink(prefix + "/bin/morvel"), "../lib/morvel/morvel");
  for (const char* name : {"lib/morvel/doscmd", "lib/morvel/dosbin/dosbin", "lib/morvel/dosbin/pkunzip",
                           "lib/morvel/dosbin/scan", "share/doc/morvel/MORVEL.MVX"})
    EXPECT_TRUE(fs::exists(prefix + "/" + name)) << name;
  EXPECT_LT(fs::file_size(prefix + "/lib/morvel/morvel"), fs::file_size(e2e::Morvel())) << "not stripped";

  // The example configuration beside the link changes nothing but that one is read.
  fs::copy_file(prefix + "/share/doc/morvel/MORVEL.MVX", prefix + "/bin/MORVEL.MVX");
  e2e::MakeArchive('Z', area.Path("files/TOOLS.ZIP"), e2e::SampleTree(true));
  area.Write("EICAR.NDB", e2e::EicarDatabase());
  e2e::Result r = e2e::RunProgram({prefix + "/bin/morvel"}, area.Path("files"),
                                  {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(area.Exists("files/TOOLS.LZH")) << r.output;
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/TOOLS.LZH")) == e2e::SampleTree(true));
  EXPECT_NE(area.Read("files/MORVEL.log").find("TOOLS.ZIP"), std::string::npos);

  struct Page {
    const char* file;
    std::vector<std::string> holds;
  } pages[] = {
      {"share/man/man1/morvel.1", {"MORVEL(1)", "EXIT STATUS", "MORVEL_SUMMARY", "MORVEL_DISK_RESERVE",
                                   "OnCalendar", "crontab", "kept_why"}},
      {"share/man/man5/morvel.mvx.5", {"MORVEL.MVX(5)", "255 characters", "500 entries", "[Not Found]"}},
  };
  for (const Page& page : pages) {
    e2e::Result man = e2e::RunProgram({"man", "-l", prefix + "/" + page.file}, "",
                                      {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}}, "",
                                      e2e::Streams::kApart);
    ASSERT_EQ(man.exitCode, 0) << man.errors;
    EXPECT_EQ(man.errors, "") << page.file;
    for (const std::string& text : page.holds)
      EXPECT_NE(man.output.find(text), std::string::npos) << page.file << ": " << text;
  }
}

// Every setting the programs read from the environment is in the manual.
TEST(ManualTest, MorvelOneNamesEverySetting) {
  std::set<std::string> names;
  std::regex setting("\"(MORVEL_[A-Z_]+)\"");
  for (const char* folder : {"run", "scanning", "filelist", "drivers", "identify", "report", "ground", "platform",
                             "doscmd", "dosbin", "clamd"})
    for (const auto& file : fs::recursive_directory_iterator(std::string(MORVEL_SOURCE_DIR) + "/" + folder)) {
      std::string path = file.path().string();
      if (path.ends_with("_test.cc") || !(path.ends_with(".cc") || path.ends_with(".h"))) continue;
      std::string text = e2e::FileContents(path);
      for (std::sregex_iterator it(text.begin(), text.end(), setting), end; it != end; ++it)
        if ((*it)[1].str().find("_TEST_") == std::string::npos) names.insert((*it)[1]);
    }
  EXPECT_GT(names.size(), 10u);
  std::string manual = e2e::FileContents(std::string(MORVEL_SOURCE_DIR) + "/install/morvel.1");
  for (const std::string& name : names) EXPECT_NE(manual.find(name), std::string::npos) << name;
}

TEST_F(HostTest, VersionAndHelp) {
  for (const char* ask : {"--version", "-V"}) {
    e2e::Result r = Morvel({ask});
    EXPECT_EQ(r.exitCode, 0) << ask;
    EXPECT_EQ(Count(r.output, "\n"), 1u) << r.output;
    EXPECT_EQ(r.output.rfind("morvel 1.93 (engines: ClamAV ", 0), 0u) << r.output;
    for (const char* engine : {"UnZip ", "ARJ", "Lhasa "})
      EXPECT_NE(r.output.find(engine), std::string::npos) << r.output;
  }
  // Engines missing from PATH are named as missing; a program in the current directory (an
  // upload of the area) does not answer for one, even with PATH naming that directory.
  fs::copy_file("/bin/echo", area.Path("files/unzip"));
  env["PATH"] = ":.:" + area.Sub("empty");
  e2e::Result bare = Morvel({"-V"});
  EXPECT_EQ(bare.exitCode, 0);
  EXPECT_NE(bare.output.find("clamscan not found, unzip not found, arj not found, lha not found"),
            std::string::npos) << bare.output;
  env.erase("PATH");

  struct Ask {
    const char* param;
    int exitCode;
    bool manual;
  } asks[] = {{"--help", 0, true}, {"-h", 0, true}, {"?", 1, false}, {"/?", 1, false}, {"-?", 1, false}};
  for (const Ask& ask : asks) {
    e2e::Result r = Morvel({ask.param});
    EXPECT_EQ(r.exitCode, ask.exitCode) << ask.param;
    EXPECT_NE(r.output.find("Parameter 2: op: Z=PKZIP*A=ARC*J=ARJ*O=ZOO*K=PAK*Q=SQZ* L=LHA (def.)"),
              std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("man morvel") != std::string::npos, ask.manual) << ask.param;
  }
  EXPECT_FALSE(area.Exists("files/MORVEL.log"));
}

// Every decision shown; not one byte or time of the area changes, no log, no work directory.
TEST_F(HostTest, ADryRunShowsEveryDecisionAndChangesNothing) {
  Config("P " + Dos("files/FILES.BBS") + "\r\nB KEEP.ZIP\r\nX *.EXE\r\n");
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/ONE.ZIP"), tree);
  e2e::MakeArchive('A', area.Path("files/TWO.ARC"), tree);
  e2e::MakeArchive('L', area.Path("files/TWO.LZH"), tree);  // an earlier conversion
  e2e::MakeArchive('Z', area.Path("files/THREE.ZIP"), tree);
  area.Write("files/THREE.LZH", "not the conversion");
  e2e::MakeArchive('Z', area.Path("files/KEEP.ZIP"), tree);
  e2e::MakeArchive('Z', area.Path("files/TOOL.EXE"), tree);
  e2e::MakeArchive('L', area.Path("files/FOUR.LZH"), tree);
  area.Write("files/NOTE.TXT", "no archive at all, but long enough to be tested");
  area.Write("files/SPLIT.ZIP", SplitZip());
  area.Write("files/FILES.BBS", "ONE.ZIP  one\r\nTWO.ARC  two\r\n");
  auto before = Snapshot(area.Path("files"));

  for (const char* option : {"--dry-run", "-n"}) {
    e2e::Result r = Morvel({option, "--summary=" + area.Path("summary.json")});
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    for (const char* line : {" ONE.ZIP would be converted into ONE.LZH\n",
                             " TWO.ARC already converted into TWO.LZH\n",
                             " THREE.ZIP not converted: THREE.LZH is there already\n",
                             " KEEP.ZIP kept: a skip entry names it\n", " TOOL.EXE kept: a skip entry names it\n",
                             " FOUR.LZH kept: already LZH\n", " NOTE.TXT: no archive, left alone\n",
                             " SPLIT.ZIP is volume 3 of a set: kept as found\n"})
      EXPECT_EQ(Count(r.output, line), 1u) << line << r.output;
    EXPECT_NE(r.output.find("Dry run: 1 would be converted, and " + Dos("files/FILES.BBS") +
                            " would name them so; nothing was changed."),
              std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "THREE.ZIP not converted: THREE.LZH is there already\n");
    EXPECT_EQ(Snapshot(area.Path("files")), before);
    EXPECT_FALSE(area.Exists("summary.json"));
  }
  // One archive named, into the kind the parameters give.
  e2e::Result one = Morvel({"ONE.ZIP", "a", "-n"});
  ASSERT_EQ(one.exitCode, 0) << one.output;
  EXPECT_NE(one.output.find(" Converting into : ARC"), std::string::npos) << one.output;
  EXPECT_EQ(Count(one.output, " ONE.ZIP would be converted into ONE.ARC\n"), 1u) << one.output;
  EXPECT_EQ(Snapshot(area.Path("files")), before);

  // An earlier run's work directory: a run would treat nothing, and the dry run says so.
  area.Write("files/TEMPMVX/LEFT.TXT", "left by a run that stopped");
  before = Snapshot(area.Path("files"));
  e2e::Result left = Morvel({"-n"});
  EXPECT_EQ(left.exitCode, 11) << left.output;
  EXPECT_NE(left.output.find("Nothing was treated"), std::string::npos) << left.output;
  EXPECT_EQ(left.output.find("would be converted into"), std::string::npos) << left.output;
  EXPECT_EQ(Snapshot(area.Path("files")), before);
}

// The summary's counts are those of the log of the same run; the problem lines go to
// standard error, one each, and not to standard output.
TEST_F(HostTest, TheSummaryAgreesWithTheLogAndProblemsGoToStandardError) {
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/ONE.ZIP"), tree);
  e2e::MakeArchive('A', area.Path("files/TWO.ARC"), tree);
  e2e::MakeArchive('Z', area.Path("files/THREE.ZIP"), tree);
  area.Write("files/THREE.LZH", "not the conversion");
  e2e::MakeArchive('L', area.Path("files/FOUR.LZH"), tree);
  area.Write("files/BAD.ZIP", std::string("PK\x03\x04", 4) + std::string(60, 'x'));
  area.Write("files/SPLIT.ZIP", SplitZip());
  env["MORVEL_SUMMARY"] = "../summary.json";  // relative to where the run starts
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;

  nlohmann::json s = nlohmann::json::parse(area.Read("summary.json"));
  EXPECT_EQ(s["program"], "morvel");
  EXPECT_EQ(s["exit_code"], 0);
  EXPECT_EQ(s["area"], area.Path("files"));
  EXPECT_EQ(s["target"], "LZH");
  EXPECT_LE(s["start"].get<std::string>(), s["end"].get<std::string>());
  std::string log = Log();
  int converted = s["counts"]["converted"];
  EXPECT_EQ(converted, 2);
  EXPECT_NE(log.find("  " + std::to_string(converted) + " files processed."), std::string::npos) << log;
  EXPECT_EQ(s["counts"]["kept"], 4);
  EXPECT_EQ(s["counts"]["kept_why"],
            nlohmann::json({{"target-kind", 1}, {"name-taken", 1}, {"failed", 1}, {"volume", 1}}));
  EXPECT_EQ(s["counts"]["not_scanned"], 0);
  EXPECT_EQ(s["counts"]["viruses"], 0);
  long long before = 0, after = 0;
  for (const auto& a : s["archives"]) {
    std::string name = a["name"];
    if (a["outcome"] == "converted") {
      before += fs::file_size(area.Path("files/" + name));
      after += fs::file_size(area.Path("files/" + a["new_name"].get<std::string>()));
      long long gained = a["bytes_before"].get<long long>() - a["bytes_after"].get<long long>();
      EXPECT_NE(log.find(name), std::string::npos) << name;
      EXPECT_EQ(a["bytes_before"], fs::file_size(area.Path("files/" + name)));
      EXPECT_GT(gained, -1000000);
    } else {
      EXPECT_EQ(log.find(name + std::string(13 - name.size(), ' ')), std::string::npos) << name;
    }
  }
  EXPECT_EQ(s["bytes_before"], before);
  EXPECT_EQ(s["bytes_after"], after);
  EXPECT_EQ(s["archives"].size(), 6u);
  EXPECT_EQ(s["archives"][0]["name"], "BAD.ZIP");
  EXPECT_EQ(s["archives"][0]["problem"].get<std::string>().rfind("BAD.ZIP could not be unpacked", 0), 0u);

  // Every problem entry of the log is one line on standard error, in the same order.
  std::string problems;
  for (size_t at = log.find("**** PROBLEM ****"); at != std::string::npos;
       at = log.find("**** PROBLEM ****", at + 1)) {
    size_t start = log.find("\r\n", at) + 2;
    problems += log.substr(start, log.find("\r\n", start) - start) + "\n";
  }
  EXPECT_EQ(Count(problems, "\n"), 2u) << problems;
  EXPECT_EQ(r.errors, problems);
  EXPECT_NE(r.output.find(" Thank you for using Morvel V.1.93"), std::string::npos);
}

// A virus report stops the run; the summary is written all the same and names the archive.
TEST_F(HostTest, TheSummaryOfARunStoppedByAVirus) {
  e2e::MakeArchive('Z', area.Path("files/VIRUS.ZIP"), {{"EICAR.COM", e2e::Eicar()}});
  e2e::Result r = Morvel({"VIRUS.ZIP", "--summary=" + area.Path("summary.json")});
  ASSERT_EQ(r.exitCode, 154) << r.output << r.errors;
  nlohmann::json s = nlohmann::json::parse(area.Read("summary.json"));
  EXPECT_EQ(s["exit_code"], 154);
  EXPECT_EQ(s["counts"]["viruses"], 1);
  EXPECT_EQ(s["counts"]["converted"], 0);
  EXPECT_EQ(s["counts"]["kept_why"], nlohmann::json({{"virus", 1}}));
  EXPECT_EQ(s["viruses"], nlohmann::json::parse(
                              R"([{"archive": "VIRUS.ZIP", "member": "EICAR.COM", "name": "Morvel-Test-Eicar.UNOFFICIAL"}])"));
  EXPECT_EQ(s["archives"][0]["virus"], true);
  EXPECT_NE(r.errors.find("Virus Alarm: scan exit with errorlevel 1 \n"), std::string::npos) << r.errors;
}

// A scan that gives no verdict: the archive is converted unscanned, and the summary counts
// it as the log does.
TEST_F(HostTest, TheSummaryCountsTheArchivesNotScanned) {
  fs::create_symlink(e2e::BuildDir() + "/verdict", area.Path("bin/VERDICT.COM"));
  env["scan"] = Dos("bin/VERDICT.COM");
  env["MORVEL_VERDICT"] = "3";
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), e2e::SampleTree(false));
  e2e::Result r = Morvel({"--summary=" + area.Path("summary.json")});
  ASSERT_EQ(r.exitCode, 13) << r.output;
  nlohmann::json s = nlohmann::json::parse(area.Read("summary.json"));
  EXPECT_EQ(s["exit_code"], 13);
  EXPECT_EQ(s["counts"]["not_scanned"], 1);
  EXPECT_NE(Log().find("1 archive was not scanned"), std::string::npos) << Log();
  EXPECT_EQ(s["counts"]["converted"], 1);
  EXPECT_EQ(s["archives"][0]["scanned"], false);
  EXPECT_EQ(s["archives"][0]["problem"], "Virus alarm: scan exit with code 3 : runtime error ");
}

// Header and add files that the user running Morvel may only read are used.
TEST_F(HostTest, ReadOnlyHeaderAndAddFilesAreFound) {
  area.Write("HEADER.TXT", "Welcome to the board\r\n");
  area.Write("BOARD.NFO", "our board\r\n");
  e2e::MakeReadOnly(area.Path("HEADER.TXT"));
  e2e::MakeReadOnly(area.Path("BOARD.NFO"));
  Config("H " + Dos("HEADER.TXT") + "\r\nA " + Dos("BOARD.NFO") + "\r\n");
  e2e::MakeArchive('A', area.Path("files/TOOLS.ARC"), e2e::SampleTree(false));
  e2e::Result r = Morvel({"z"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("[Not Found]"), std::string::npos) << r.output;
  Tree want = e2e::SampleTree(false);
  want["BOARD.NFO"] = "our board\r\n";
  EXPECT_EQ(e2e::ReadArchive('Z', area.Path("files/TOOLS.ZIP")), want);
  e2e::Result comment = e2e::RunProgram({"unzip", "-z", area.Path("files/TOOLS.ZIP")});
  EXPECT_NE(comment.output.find("Welcome to the board"), std::string::npos) << comment.output;
}

// With kill and add lists, the next night finds its own conversion again.
TEST_F(HostTest, AnEarlierConversionIsKnownDespiteTheKillAndAddLists) {
  area.Write("BOARD.NFO", "our board\r\n");
  Config("D FILE_ID.DIZ\r\nA " + Dos("BOARD.NFO") + "\r\n");
  Tree tree = e2e::SampleTree(false);
  tree["FILE_ID.DIZ"] = "a tool\r\n";
  e2e::MakeArchive('Z', area.Path("files/UTIL.ZIP"), tree);
  ASSERT_EQ(Morvel().exitCode, 0);
  ASSERT_TRUE(area.Exists("files/UTIL.LZH"));
  fs::remove(area.Path("files/MORVEL.log"));
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(Log().find("UTIL.ZIP already converted into UTIL.LZH\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("PROBLEM"), std::string::npos) << Log();
  EXPECT_EQ(r.errors, "");
}

TEST_F(HostTest, ThePanelShowsTheSingleArchiveTargetAndSound) {
  e2e::MakeArchive('A', area.Path("files/UPLOAD.ARC"), e2e::SampleTree(false));
  e2e::Result r = Morvel({"UPLOAD.ARC", "Z", "s"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(" Converting into : ZIP "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" Sound Option is : ON"), std::string::npos) << r.output;
  EXPECT_TRUE(area.Exists("files/UPLOAD.ZIP"));
}

// An upload the signature tests cannot open, and a read-only file list, are in the log.
TEST_F(HostTest, AnUnopenableUploadAndAReadOnlyListAreLogged) {
  Config("P " + Dos("files/FILES.BBS") + "\r\n");
  e2e::MakeArchive('Z', area.Path("files/LOCKED.ZIP"), e2e::SampleTree(false));
  e2e::MakeReadOnly(area.Path("files/LOCKED.ZIP"));
  e2e::MakeArchive('A', area.Path("files/TOOLS.ARC"), e2e::SampleTree(false));
  area.Write("files/FILES.BBS", "TOOLS.ARC  Tools\r\n");
  e2e::MakeReadOnly(area.Path("files/FILES.BBS"));
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 5) << r.output;
  std::string locked = "Erreur d'acc\x8As au fichier LOCKED.ZIP\r\n";
  EXPECT_EQ(Count(Log(), locked), 1u) << Log();
  std::string list = Dos("files/FILES.BBS") + " is read-only: the new names cannot be written into it";
  EXPECT_NE(Log().find(list + "\r\n"), std::string::npos) << Log();
  EXPECT_NE(r.errors.find(list + "\n"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("Runtime error 5 on " + Dos("files/FILES.BBS")), std::string::npos) << r.errors;
  EXPECT_EQ(area.Read("files/FILES.BBS"), "TOOLS.ARC  Tools\r\n");
}

}  // namespace
