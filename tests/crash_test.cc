// Morvel killed at every command it runs, again and again on the same file area: before
// the command, after it, and half way through what the command writes. After every kill
// each archive as found is intact, nothing half written lies under a name the walk can
// see, the next run refuses a work directory that holds something and says what to do,
// and once the operator has done it a run converts everything as if nothing had happened.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "codecs/member.h"
#include "platform/dos/dos_path.h"
#include "platform/host/letters.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

// Whether DOS would see a host name: an 8.3 name once upper-cased.
bool DosVisible(const std::string& name) { return dos::IsValid83(dos::UpperCase(name)); }

const char kList[] = "UPA.ZIP      Games\r\nUPB.ARJ      Tools\r\nOLD.LZH      Old stuff\r\n";
std::string ListDone(const std::string& ext) {
  return "UPA." + ext + "      Games\r\nUPB." + ext + "      Tools\r\nOLD." + ext + "      Old stuff\r\n";
}

struct CrashTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  std::map<std::string, Tree> trees;           // by archive name as found
  std::map<std::string, std::string> original; // bytes as found
  char target = 'L';
  std::string ext = "LZH";

  void SetUp() override {
    fs::create_directories(area.Path("bin"));
    fs::create_directories(area.Path("files"));
    fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    area.Write("bin/MORVEL.MVX", "P " + e2e::DosPath(area.Path("files/FILES.BBS")) + "\r\n");
    area.Write("files/FILES.BBS", kList);
    trees["UPA.ZIP"] = e2e::SampleTree(true, 1);
    trees["UPB.ARJ"] = e2e::SampleTree(true, 2);
    trees["OLD.LZH"] = {{"README.TXT", e2e::Text(30000, 3)}, {"TOOL.COM", e2e::Noise(9000, 3)}};
    e2e::MakeArchive('Z', area.Path("files/UPA.ZIP"), trees["UPA.ZIP"]);
    e2e::MakeArchive('J', area.Path("files/UPB.ARJ"), trees["UPB.ARJ"]);
    area.Write("files/OLD.LZH", e2e::StoredLzh({trees["OLD.LZH"].begin(), trees["OLD.LZH"].end()}));
    for (auto& [name, tree] : trees) original[name] = area.Read("files/" + name);
    fs::create_directories(area.Path("tmp"));  // what a killed run's scan daemon leaves
    env = {{"MORVEL_SCAN_DB", area.Path("EICAR.NDB")},
           {"TMPDIR", area.Path("tmp")},
           {"COMSPEC", e2e::BuildDir() + "/kill_cmd"},
           {"MORVEL_KILL_NEXT", e2e::BuildDir() + "/doscmd"},
           {"MORVEL_KILL_COUNTER", area.Path("calls")},
           {"MORVEL_KILL_FSIZE", "2000"}};
  }

  e2e::Result Run(long killAt, const std::string& how) {
    fs::remove(area.Path("calls"));
    env["MORVEL_KILL_AT"] = std::to_string(killAt);
    env["MORVEL_KILL_HOW"] = how;
    return e2e::RunProgram({area.Path("bin/morvel"), std::string(1, target)}, area.Path("files"), env);
  }
  long Calls() {
    long calls = 0;
    std::ifstream(area.Path("calls")) >> calls;
    return calls;
  }
  bool WorkDirHolds() {
    return fs::is_directory(area.Path("files/TEMPMVX")) && !fs::is_empty(area.Path("files/TEMPMVX"));
  }

  // What must hold after any run, killed or not.
  void CheckArea(const std::string& when) {
    SCOPED_TRACE(when);
    for (auto& [name, tree] : trees) {
      std::string made = name.substr(0, 4) + ext;
      if (made == name) {
        // Packed again under its own name: replaced by its conversion, or as found.
        if (area.Read("files/" + name) != original[name]) {
          EXPECT_TRUE(e2e::ReadArchive(target, area.Path("files/" + name)) == tree);
        }
        continue;
      }
      EXPECT_EQ(area.Read("files/" + name), original[name]) << name << " changed";
      if (area.Exists("files/" + made)) {
        EXPECT_TRUE(e2e::ReadArchive(target, area.Path("files/" + made)) == tree) << made << " is not whole";
      }
    }
    // The list is whole: every line names the archive as found or its conversion.
    auto lines = [](const std::string& text) {
      std::vector<std::string> out;
      for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(text.substr(at, end - at));
      return out;
    };
    std::vector<std::string> now = lines(area.Read("files/FILES.BBS")), before = lines(kList),
                             after = lines(ListDone(ext));
    ASSERT_EQ(now.size(), 3u) << area.Read("files/FILES.BBS");
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(now[i] == before[i] || now[i] == after[i]) << now[i];
    const std::set<std::string> known = {"UPA.ZIP", "UPB.ARJ", "OLD.LZH", "UPA." + ext, "UPB." + ext, "OLD." + ext,
                                         "FILES.BBS", "MORVEL.LOG", "ARCSCAN.BAT", "ARC.BAT",
                                         "ARCMVX.BAT", "ARCPATCH.MVX", "TEMPMVX"};
    for (auto& entry : fs::directory_iterator(area.Path("files"))) {
      std::string name = entry.path().filename();
      if (DosVisible(name)) {
        EXPECT_TRUE(known.count(dos::UpperCase(name))) << name << " is visible to the walk";
      }
    }
  }
};

// Into LZH, where the old LZH is replaced by its conversion, and into SQZ, whose packer
// writes the new archive in the directory being treated before it is moved.
TEST_F(CrashTest, KilledAtEveryCommandAgainAndAgain) {
  for (auto [kind, how] : std::vector<std::pair<char, std::string>>{
           {'L', "before"}, {'L', "after"}, {'L', "midwrite"}, {'Q', "after"}, {'Q', "midwrite"}}) {
    target = kind;
    ext = kind == 'L' ? "LZH" : "SQZ";
    SCOPED_TRACE(ext + " " + how);
    // Each kind of kill starts from the area as uploaded.
    for (auto& entry : fs::directory_iterator(area.Path("files")))
      if (entry.path().filename().string()[0] == '.') fs::remove(entry.path());
    for (const std::string& name : std::vector<std::string>{"UPA.LZH", "UPB.LZH", "UPA.SQZ", "UPB.SQZ", "OLD.SQZ", "MORVEL.log", "TEMPMVX"})
      fs::remove_all(area.Path("files/" + name));
    area.Write("files/OLD.LZH", original["OLD.LZH"]);
    area.Write("files/FILES.BBS", kList);
    bool refusalSeen = false, copyLeftTemp = false;
    for (long n = 1;; ++n) {
      e2e::Result r = Run(n, how);
      std::string when = how + " call " + std::to_string(n);
      CheckArea(when);
      for (auto& entry : fs::directory_iterator(area.Path("files")))
        copyLeftTemp |= entry.path().filename().string().rfind(".mvtmp-", 0) == 0;
      if (r.exitCode == 0) {
        ASSERT_LT(Calls(), n) << when << "\n" << r.output;  // every call was made: the run ended
        break;
      }
      ASSERT_EQ(r.exitCode, 128 + SIGKILL) << when << "\n" << r.output;
      if (WorkDirHolds()) {
        if (!refusalSeen) {
          // The next run treats nothing and tells the operator what to do.
          e2e::Result next = Run(0, "none");
          EXPECT_EQ(next.exitCode, 11) << next.output;
          EXPECT_EQ(Calls(), 0) << "nothing is run";
          std::string log = area.Read("files/MORVEL.log");
          std::string text = "D:\\TEMPMVX is not empty: left by an "
                             "earlier run that stopped early";
          EXPECT_NE(log.find(text), std::string::npos) << log;
          EXPECT_NE(log.find("delete them and the directory, and run again."), std::string::npos) << log;
          CheckArea(when + ", then a run that refused the work directory");
          refusalSeen = true;
        }
        fs::remove_all(area.Path("files/TEMPMVX"));  // as the operator is told
      }
      ASSERT_LT(n, 200) << "the run never ends";
    }
    EXPECT_TRUE(refusalSeen);
    // Half way through a copy back, the copy's temporary file was left: a name no walk sees.
    if (kind == 'L') {
      EXPECT_EQ(copyLeftTemp, how == "midwrite");
    }
    // The run that was not killed: every archive converted, the list rewritten.
    // The SQZ archiver adds to an archive that exists, so it is not run again for an upload
    // converted before a kill: the list then names that one as found.
    if (kind == 'L') {
      EXPECT_EQ(area.Read("files/FILES.BBS"), ListDone(ext));
    }
    EXPECT_TRUE(area.Exists("files/UPA." + ext) && area.Exists("files/UPB." + ext));
    EXPECT_TRUE(kind == 'L' ? area.Read("files/OLD.LZH") != original["OLD.LZH"] : area.Exists("files/OLD.SQZ"));
    EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  }
}

}  // namespace
