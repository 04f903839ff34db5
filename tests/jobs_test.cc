// Archives unpacked and scanned ahead (MORVEL_JOBS above 1): the run shows, logs and
// writes what a run of one archive at a time does, byte for byte but the times; a virus
// stops it at the same archive with nothing after it placed; a run killed with archives
// in flight leaves what the next run refuses, as one killed at one at a time does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>

#include "ground/kinds.h"
#include "platform/dos/dos_host.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

// The clock's figures: the times of the log and of the screen, the seconds of the work.
std::string WithoutTimes(const std::string& text) {
  static const std::regex clock("[0-9]+: ?[0-9]+(: ?[0-9]+)?"),
      work(" \\(( *[0-9]+ (h|min\\.|sec\\.))+ hard work\\)\\. ");
  return std::regex_replace(std::regex_replace(text, work, ""), clock, "T");
}

struct Outcome {
  int exitCode = -1;
  std::string transcript, log;
  std::map<std::string, std::string> files;  // below the area but the log, by relative path
};

struct JobsTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;

  void SetUp() override {
    fs::create_directories(area.Path("bin"));
    fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    fs::create_directories(area.Path("tmp"));
    fs::create_directories(area.Path("upload"));
    env = {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")}, {"TMPDIR", area.Path("tmp")}};
  }

  // The area as uploaded, kept aside in "upload" with its dates, is what each run starts from.
  void Restore() {
    fs::remove_all(area.Path("files"));
    fs::copy(area.Path("upload"), area.Path("files"), fs::copy_options::recursive);
    for (auto& entry : fs::recursive_directory_iterator(area.Path("upload"))) {
      fs::path copy = area.Path("files") / entry.path().lexically_relative(area.Path("upload"));
      fs::last_write_time(copy, fs::last_write_time(entry.path()));
    }
  }

  Outcome Run(int jobs, const std::map<std::string, std::string>& more = {}) {
    Restore();
    std::map<std::string, std::string> runEnv = env;
    runEnv["MORVEL_JOBS"] = std::to_string(jobs);
    for (auto& [name, value] : more) runEnv[name] = value;
    e2e::Result r = e2e::RunProgram({area.Path("bin/morvel")}, area.Path("files"), runEnv);
    Outcome o{r.exitCode, WithoutTimes(r.output), WithoutTimes(area.Read("files/MORVEL.log")), {}};
    for (const std::string& name : area.List("files"))
      if (name != "MORVEL.log") o.files[name] = name.back() == '/' ? "" : area.Read("files/" + name);
    return o;
  }
};

// The new archives hold the same members, the same bytes in all; their stamps are the
// uploads' but for a directory that the upload does not list (the unpacker makes it, at
// the time of the unpack, one at a time too).
void ExpectSameArchive(const std::string& name, const std::string& one, const std::string& four, Area& area) {
  if (name.size() < 4 || name.substr(name.size() - 4) != ".LZH") {
    EXPECT_TRUE(four == one) << name << " differs";
    return;
  }
  EXPECT_EQ(four.size(), one.size()) << name;
  area.Write("cmp/ONE.LZH", one);
  area.Write("cmp/FOUR.LZH", four);
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("cmp/FOUR.LZH")) == e2e::ReadArchive('L', area.Path("cmp/ONE.LZH")))
      << name << " differs";
}

void ExpectSame(const Outcome& one, const Outcome& four, Area& area) {
  EXPECT_EQ(four.exitCode, one.exitCode);
  EXPECT_EQ(four.log, one.log);
  EXPECT_EQ(four.transcript, one.transcript);
  std::vector<std::string> oneNames, fourNames;
  for (auto& [name, data] : one.files) oneNames.push_back(name);
  for (auto& [name, data] : four.files) fourNames.push_back(name);
  ASSERT_EQ(fourNames, oneNames);
  for (auto& [name, data] : one.files) ExpectSameArchive(name, data, four.files.at(name), area);
}

// Every kind, with subdirectories inside and beside the archives, one that fails to unpack,
// one repacked under its own name, kill and add lists, a temp command and the file list.
TEST_F(JobsTest, FourAtATimeShowLogAndWriteWhatOneAtATimeDoes) {
  const std::string kinds = "ZJLOAKQ";
  std::string list;
  for (size_t i = 0; i < kinds.size(); ++i) {
    Tree tree = e2e::SampleTree(morvel::FindKind(kinds[i])->holdsDirectories, static_cast<unsigned>(i + 1));
    tree["FILE_ID.DIZ"] = "an upload's description";
    tree["JUNK.BAK"] = e2e::Text(500, static_cast<unsigned>(i));
    std::string name = std::string("UP") + kinds[i] + "." + e2e::Extension(kinds[i]);
    e2e::MakeArchive(kinds[i], area.Path("upload/" + name), tree);
    list += name + "   upload " + std::to_string(i) + "\r\n";
  }
  area.Write("upload/OLD.LZH", e2e::StoredLzh({{"README.TXT", e2e::Text(3000, 9)}, {"TOOL.COM", e2e::Noise(900, 9)}}));
  area.Write("upload/BROKEN.ZIP", "PK\x03\x04" + e2e::Noise(400, 4));
  area.Write("upload/NOTES.TXT", "not an archive");
  area.Write("upload/SUB/INNER.ZIP", area.Read("upload/UPZ.ZIP"));
  area.Write("upload/FILES.BBS", list + "OLD.LZH   old\r\nBROKEN.ZIP  broken\r\n");
  area.Write("BBSAD.TXT", "Called the best board in town\r\n");
  area.Write("bin/MORVEL.MVX", "P " + e2e::DosPath(area.Path("files/FILES.BBS")) + "\r\nD FILE_ID.DIZ\r\nA " +
                                   e2e::DosPath(area.Path("BBSAD.TXT")) + "\r\nO del *.BAK\r\n");

  Outcome one = Run(1), four = Run(4);
  ASSERT_EQ(one.exitCode, 0) << one.transcript;
  ExpectSame(one, four, area);
  for (char kind : kinds)
    EXPECT_TRUE(four.files.count(std::string("UP") + kind + ".LZH")) << kind << "\n" << four.log;
  EXPECT_NE(four.log.find("BROKEN.ZIP"), std::string::npos) << four.log;
  EXPECT_FALSE(area.Exists("files/TEMPMVX.ahead"));

  // The unpacks and the scans were the jobs': none in hand names the work directory.
  Outcome recorded = Run(4, {{"COMSPEC", e2e::BuildDir() + "/record_cmd"},
                             {"MORVEL_RECORD_NEXT", e2e::BuildDir() + "/doscmd"},
                             {"MORVEL_RECORD_LOG", area.Path("tails.txt")}});
  ExpectSame(one, recorded, area);
  std::string tails = area.Read("tails.txt");
  EXPECT_FALSE(std::regex_search(tails, std::regex("(pkunzip|pkunpak|pak e|arj E|lha x|sqz e)[^\\n]*TEMPMVX"))) << tails;
  EXPECT_EQ(tails.find("TEMPMVX\\*.* /A"), std::string::npos) << tails;
  EXPECT_NE(tails.find("SCAN.EXE  Z:\\*.* /A"), std::string::npos) << tails;
}

// EICAR in the third of ten: the same alarm, nothing after it placed, the infected files in
// the work directory as one at a time leaves them, and no job's directory left.
TEST_F(JobsTest, AVirusInTheThirdOfTenStopsThereWithNothingLeftOfTheJobsAhead) {
  for (int i = 0; i < 10; ++i) {
    Tree tree = e2e::SampleTree(false, static_cast<unsigned>(i + 20));
    if (i == 2) tree["GAME.COM"] = e2e::Eicar();
    e2e::MakeArchive('Z', area.Path("upload/UP" + std::to_string(i) + ".ZIP"), tree);
  }
  Outcome one = Run(1), four = Run(4);
  ASSERT_EQ(one.exitCode, 154) << one.transcript;
  ExpectSame(one, four, area);
  EXPECT_TRUE(four.files.count("UP1.LZH") && four.files.count("TEMPMVX/GAME.COM"));
  for (int i = 2; i < 10; ++i) EXPECT_FALSE(four.files.count("UP" + std::to_string(i) + ".LZH")) << i;
  EXPECT_FALSE(area.Exists("files/TEMPMVX.ahead"));
}

// The area's owner puts a clean tree under the name of the directory being scanned for the
// length of the scan alone, and the directory back after it: the work directory at one at
// a time, the jobs' directory at four. What is scanned is what was unpacked (read through
// the descriptor), and the virus stops the run as ever.
TEST_F(JobsTest, ADirectorySwappedForTheLengthOfTheScanIsNotWhatIsScanned) {
  Tree tree = e2e::SampleTree(false, 70);
  tree["GAME.COM"] = e2e::Eicar();
  e2e::MakeArchive('Z', area.Path("upload/UP0.ZIP"), tree);
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    const std::string swapped = area.Path(jobs == 1 ? "files/TEMPMVX" : "files/TEMPMVX.ahead");
    fs::remove_all(area.Path("clean"));
    fs::remove(area.Path("meddled"));
    area.Write(jobs == 1 ? "clean/GAME.COM" : "clean/1/files/GAME.COM", "harmless");
    Outcome o = Run(jobs, {{"COMSPEC", e2e::BuildDir() + "/meddle_cmd"},
                           {"MORVEL_MEDDLE_NEXT", e2e::BuildDir() + "/doscmd"},
                           {"MORVEL_MEDDLE_WHEN", "arcscan"},
                           {"MORVEL_MEDDLE_DO", "rename|" + swapped + "|" + area.Path("aside") + ";symlink|" +
                                                    area.Path("clean") + "|" + swapped},
                           {"MORVEL_MEDDLE_UNDO", "rename|" + swapped + "|" + area.Path("link") + ";rename|" +
                                                      area.Path("aside") + "|" + swapped},
                           {"MORVEL_MEDDLE_DONE", area.Path("meddled")}});
    ASSERT_TRUE(area.Exists("meddled"));
    EXPECT_EQ(o.exitCode, 154) << o.transcript;
    EXPECT_FALSE(o.files.count("UP0.LZH")) << o.log;
    fs::remove(area.Path("link"));
  }
}

// The limits and the scanner's failures meet the archives in the same order: an archive
// beyond the ratio, one that only a job's share of the ratio floor stops (done again in
// hand, where it fits), a disk reserve that stops every unpack, a scanner that fails every
// scan until the walk stops after three in a row.
TEST_F(JobsTest, LimitsAndFailedScansComeInTheSameOrder) {
  fs::create_symlink(e2e::BuildDir() + "/verdict", area.Path("bin/VERDICT.COM"));
  for (int i = 0; i < 8; ++i) {
    Tree tree = e2e::SampleTree(false, static_cast<unsigned>(i + 60));
    if (i == 2) tree = {{"ZEROS.DAT", std::string(1 << 20, '\0')}};  // 1 MB from about 1 KB
    if (i == 3) tree = {{"ZEROS.DAT", std::string(100 << 10, '\0')}};  // beyond the ratio, below the floor
    e2e::MakeArchive('Z', area.Path("upload/UP" + std::to_string(i) + ".ZIP"), tree);
  }
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    int exitCode;
    const char* logHas;
    bool up3Made;  // the archive that a job's share of the floor stops is converted in hand
  } cases[] = {
      {"ratio", {{"MORVEL_RATIO_FLOOR", "256K"}}, 0, "UP2.ZIP could not be unpacked (archiver exit code 9", true},
      {"reserve", {{"MORVEL_DISK_RESERVE", "100%"}}, 0, "UP0.ZIP could not be unpacked (archiver exit code 8",
       false},
      {"failed scans", {{"scan", e2e::DosPath(area.Path("bin/VERDICT.COM"))}, {"MORVEL_VERDICT", "2"}}, 12,
       "Could not scan UP2.ZIP", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome one = Run(1, c.env), four = Run(4, c.env);
    EXPECT_EQ(one.exitCode, c.exitCode) << one.transcript;
    EXPECT_NE(one.log.find(c.logHas), std::string::npos) << one.log;
    ExpectSame(one, four, area);
    EXPECT_EQ(four.files.count("UP3.LZH") == 1, c.up3Made);
    EXPECT_FALSE(area.Exists("files/TEMPMVX.ahead"));
  }
}

// The area's owner puts a link to elsewhere in the place of TEMPMVX.ahead while jobs are in
// flight: at the first step in hand, as a job's unpacker starts (a wrapper of ours first on
// PATH under the engine's name) or as a job's scan starts; or, where it may (Morvel run as
// the area's owner), in the place of one job's directory. No job's files are taken from it,
// nothing is written into or removed through it, the log says so and the walk goes on one
// archive at a time.
TEST_F(JobsTest, AJobsDirectoryReplacedByALinkIsNeitherTakenFromNorCleared) {
  std::map<std::string, Tree> trees;
  for (int i = 0; i < 6; ++i) {
    std::string name = "UP" + std::to_string(i) + ".ZIP";
    trees[name] = e2e::SampleTree(false, static_cast<unsigned>(i + 80));
    e2e::MakeArchive('Z', area.Path("upload/" + name), trees[name]);
  }
  std::string unzip;
  for (const std::string& dir : dos::HostPathDirs())
    if (unzip.empty() && dos::IsHostExecutable(dir + "/unzip")) unzip = dir + "/unzip";
  ASSERT_FALSE(unzip.empty());
  fs::create_directories(area.Path("hostbin"));
  fs::create_symlink(e2e::BuildDir() + "/meddle_cmd", area.Path("hostbin/unzip"));
  const std::map<std::string, std::string> atAStep = {{"COMSPEC", e2e::BuildDir() + "/meddle_cmd"},
                                                      {"MORVEL_MEDDLE_NEXT", e2e::BuildDir() + "/doscmd"}},
                                           atTheEngine = {{"PATH", area.Path("hostbin") + ":" + std::getenv("PATH")},
                                                          {"MORVEL_MEDDLE_NEXT", unzip}};
  struct Case {
    const std::map<std::string, std::string>& meddle;
    std::string when, replaced, target;  // the link `replaced` (below files/) leads to `target`
  };
  // The fourth upload's job is the fourth made.
  for (const Case& c : {Case{atAStep, "attrib", "TEMPMVX.ahead", "outside"}, Case{atTheEngine, "", "TEMPMVX.ahead", "outside"},
                        Case{atAStep, "arcscan", "TEMPMVX.ahead", "outside"},
                        Case{atTheEngine, "UP3.ZIP", "TEMPMVX.ahead/4", "outside/4"}}) {
    SCOPED_TRACE(c.meddle.at("MORVEL_MEDDLE_NEXT") + " at \"" + c.when + "\", " + c.replaced);
    fs::remove_all(area.Path("outside"));
    fs::remove_all(area.Path("moved"));
    fs::remove(area.Path("meddled"));
    std::vector<std::string> bait;
    for (int n = 1; n <= 12; ++n) {
      std::string dir = "outside/" + std::to_string(n) + "/";
      area.Write(dir + "files/BAIT.TXT", "keep me");
      bait.insert(bait.end(), {std::to_string(n) + "/", std::to_string(n) + "/files/", std::to_string(n) + "/files/BAIT.TXT"});
    }
    std::sort(bait.begin(), bait.end());
    // Dated long ago: an entry made or removed in one of them (even if gone again) dates it now.
    const auto longAgo = fs::last_write_time(area.Path("upload/UP0.ZIP")) - std::chrono::hours(24 * 365);
    for (auto& entry : fs::recursive_directory_iterator(area.Path("outside")))
      if (entry.is_directory()) fs::last_write_time(entry.path(), longAgo);
    fs::last_write_time(area.Path("outside"), longAgo);
    std::map<std::string, std::string> meddle = c.meddle;
    meddle["MORVEL_MEDDLE_WHEN"] = c.when;
    meddle["MORVEL_MEDDLE_DO"] = "rename|" + area.Path("files/" + c.replaced) + "|" + area.Path("moved") + ";symlink|" +
                                 area.Path(c.target) + "|" + area.Path("files/" + c.replaced);
    meddle["MORVEL_MEDDLE_DONE"] = area.Path("meddled");
    Outcome o = Run(4, meddle);
    EXPECT_EQ(o.exitCode, 0) << o.transcript;
    ASSERT_TRUE(area.Exists("meddled"));
    for (auto& [name, tree] : trees) {
      std::string made = "files/" + name.substr(0, name.size() - 3) + "LZH";
      EXPECT_TRUE(area.Exists(made) && e2e::ReadArchive('L', area.Path(made)) == tree) << made << "\n" << o.log;
    }
    EXPECT_EQ(area.List("outside"), bait);
    for (auto& entry : fs::recursive_directory_iterator(area.Path("outside"))) {
      if (entry.is_directory()) {
        EXPECT_TRUE(fs::last_write_time(entry.path()) == longAgo) << entry.path();
      }
    }
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(area.Read("outside/" + std::to_string(n) + "/files/BAIT.TXT"), "keep me");
    EXPECT_NE(o.log.find("The jobs' directory D:\\TEMPMVX.ahead is no longer the one this run made (" +
                         area.Path("files/" + c.replaced) + " has been replaced by a link): the rest of the walk treats one archive at a time"),
              std::string::npos)
        << o.log;
  }
}

// An upload replaced while the archive before it is in hand: the job that unpacked it may
// hold the upload as it was, so the new one is unpacked, scanned and converted in hand.
TEST_F(JobsTest, AnUploadReplacedAfterItsJobWasQueuedIsConvertedAsItIsNow) {
  Tree first = e2e::SampleTree(false, 90), before = e2e::SampleTree(false, 91), after = e2e::SampleTree(false, 92);
  after["NEWER.TXT"] = "uploaded again";
  fs::create_directories(area.Path("again"));
  e2e::MakeArchive('Z', area.Path("upload/UP0.ZIP"), first);
  e2e::MakeArchive('Z', area.Path("upload/UP1.ZIP"), before);
  e2e::MakeArchive('Z', area.Path("again/UP1.ZIP"), after);
  Outcome o = Run(4, {{"COMSPEC", e2e::BuildDir() + "/meddle_cmd"},
                      {"MORVEL_MEDDLE_NEXT", e2e::BuildDir() + "/doscmd"},
                      {"MORVEL_MEDDLE_WHEN", "attrib"},
                      {"MORVEL_MEDDLE_DO", "rename|" + area.Path("again/UP1.ZIP") + "|" + area.Path("files/UP1.ZIP")},
                      {"MORVEL_MEDDLE_DONE", area.Path("meddled")}});
  EXPECT_EQ(o.exitCode, 0) << o.transcript;
  ASSERT_TRUE(area.Exists("meddled"));
  ASSERT_TRUE(area.Exists("files/UP0.LZH") && area.Exists("files/UP1.LZH")) << o.log;
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/UP0.LZH")) == first);
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/UP1.LZH")) == after) << o.log;
  EXPECT_FALSE(area.Exists("files/TEMPMVX.ahead"));
}

// Killed while jobs are in flight, early (nothing in hand yet) and later: the next run treats
// nothing and names what is left; once the operator removed it, a run converts everything.
TEST_F(JobsTest, AKilledRunLeavesWhatTheNextRunRefuses) {
  for (int i = 0; i < 6; ++i)
    e2e::MakeArchive(i % 2 ? 'J' : 'Z', area.Path("upload/UP" + std::to_string(i) + (i % 2 ? ".ARJ" : ".ZIP")),
                     e2e::SampleTree(true, static_cast<unsigned>(i + 40)));
  for (int at : {2, 9}) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    Outcome killed = Run(4, {{"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
                             {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"},
                             {"MORVEL_KILL_COUNTER", area.Path("calls-" + std::to_string(at))},
                             {"MORVEL_KILL_AT", std::to_string(at)},
                             {"MORVEL_KILL_HOW", "before"}});
    ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.transcript;
    if (at == 2) {
      EXPECT_TRUE(area.Exists("files/TEMPMVX.ahead"));
    }
    for (int jobs : {1, 4}) {
      std::map<std::string, std::string> runEnv = env;
      runEnv["MORVEL_JOBS"] = std::to_string(jobs);
      e2e::Result next = e2e::RunProgram({area.Path("bin/morvel")}, area.Path("files"), runEnv);
      EXPECT_EQ(next.exitCode, 11) << next.output;
      EXPECT_NE(next.output.find("Nothing was treated"), std::string::npos) << next.output;
      std::string log = area.Read("files/MORVEL.log");
      EXPECT_NE(log.find("left by an earlier run that stopped early"), std::string::npos) << log;
      if (area.Exists("files/TEMPMVX.ahead")) {
        EXPECT_NE(log.find("TEMPMVX.ahead is left by an earlier run"), std::string::npos) << log;
      }
    }
  }
  Outcome after = Run(4);
  EXPECT_EQ(after.exitCode, 0) << after.transcript;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(after.files.count("UP" + std::to_string(i) + ".LZH")) << i;
}

}  // namespace
