// What a run leaves alone on a live board: the area's own files beyond the archive in hand
// keep their attributes, wherever the run was started from.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/archives.h"
#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

struct AreaTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    fs::create_directories(area.Path("files"));
    fs::create_directories(area.Path("outside"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    env["MORVEL_SCAN_DB"] = area.Path("EICAR.NDB");
  }
  e2e::Result Morvel(const std::string& cwd, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{e2e::Morvel()};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path(cwd), env);
  }
  std::string Log() { return area.Read("files/MORVEL.log"); }
  void MakeReadOnly(const std::string& name) {
    fs::permissions(area.Path(name), fs::perms::owner_write | fs::perms::group_write |
                                         fs::perms::others_write, fs::perm_options::remove);
  }
  bool ReadOnly(const std::string& name) {
    return (fs::status(area.Path(name)).permissions() & fs::perms::owner_write) == fs::perms::none;
  }
};

// A read-only file beside the uploads, one in a subdirectory and one reached through a
// directory link to another tree keep their bit: the attribute step reaches the work
// directory only, for a walk of the area and for one archive named from its parent.
TEST_F(AreaTest, AttributeStepReachesTheWorkDirectoryOnly) {
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), tree);
  area.Write("files/FILES.BBS", "DATA.ZIP  Data\r\n");
  area.Write("files/SUB/NOTE.TXT", "note");
  area.Write("outside/FAR.TXT", "far");
  fs::create_directory_symlink(area.Path("outside"), area.Path("files/LINKED"));
  const char* kept[] = {"files/FILES.BBS", "files/SUB/NOTE.TXT", "outside/FAR.TXT"};
  for (const char* name : kept) MakeReadOnly(name);
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
  } cases[] = {
      {"files", {}},
      {"", {e2e::DosPath(area.Path("files/DATA.ZIP"))}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "walk" : "single archive");
    e2e::Result r = Morvel(c.cwd, c.args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/DATA.LZH")) == tree) << Log();
    for (const char* name : kept) EXPECT_TRUE(ReadOnly(name)) << name;
    fs::remove(area.Path("files/DATA.LZH"));
    fs::remove(area.Path("files/MORVEL.log"));
  }
}

}  // namespace
