// A full disk at each step of a conversion, on small tmpfs mounts of the test's own (root
// only): unpacking (a small ZIP that unpacks to far more than the free-space rule
// foresaw), packing, copying the new archive back, writing the log and rewriting the file
// list. An archiver that fails is logged and its archive kept, the run goes on with the
// next upload; a file operation of the program's own stops it with 101; nothing as found
// is lost or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "platform/host/process_control.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::Tree;

struct DiskTest : testing::Test {
  Area area;
  std::vector<std::string> mounts;
  std::map<std::string, std::string> env;

  void SetUp() override {
    if (!dos::IsSuperUser()) GTEST_SKIP() << "mounting a small file system needs root";
    fs::create_directories(area.Path("bin"));
    fs::create_symlink(e2e::Morvel(), area.Path("bin/morvel"));
    area.Write("EICAR.NDB", e2e::EicarDatabase());
    env["MORVEL_SCAN_DB"] = area.Path("EICAR.NDB");
  }
  void TearDown() override {
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
      e2e::RunProgram({"/usr/bin/umount", *it}, "/");
  }
  // A tmpfs of `size` ("3m") at `dir` of the area.
  void Mount(const std::string& dir, const std::string& size) {
    fs::create_directories(area.Path(dir));
    e2e::Result r = e2e::RunProgram(
        {"/usr/bin/mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", area.Path(dir)}, "/");
    if (r.exitCode != 0) GTEST_SKIP() << "cannot mount a tmpfs here: " << r.output;
    mounts.push_back(area.Path(dir));
  }
  // Fills the file system of `dir` up to the last byte.
  void Fill(const std::string& dir) {
    std::ofstream out(area.Path(dir + "/filler"), std::ios::binary);
    std::string block(4096, 'f');
    while (out.write(block.data(), block.size())) {
    }
    std::ofstream small(area.Path(dir + "/filler2"), std::ios::binary);
    while (small.put('f')) small.flush();
  }
  void Config(const std::string& text) { area.Write("bin/MORVEL.MVX", text); }
  e2e::Result Morvel(const std::string& cwd, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{area.Path("bin/morvel")};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path(cwd), env);
  }
  // The host names below `dir` that hold something other than `expected`.
  void ExpectOnly(const std::string& dir, std::set<std::string> expected) {
    for (auto& entry : fs::directory_iterator(area.Path(dir)))
      EXPECT_TRUE(expected.count(entry.path().filename())) << "left in " << dir << ": " << entry.path().filename();
  }
};

// With the unpack limits off (MORVEL_DISK_RESERVE, MORVEL_MAX_RATIO), the archiver itself
// meets the full disk.
TEST_F(DiskTest, UnpackingABombFillsTheDiskAndTheRunGoesOn) {
  Mount("files", "8m");
  env["MORVEL_DISK_RESERVE"] = "0";
  env["MORVEL_MAX_RATIO"] = "0";
  // 4 KB of ZIP that unpacks to 64 MB: the free-space rule (2.5 times the archive) lets it in.
  Tree bomb = {{"ZEROS.DAT", std::string(64 << 20, '\0')}, {"README.TXT", "hello"}};
  e2e::MakeArchive('Z', area.Path("files/BOMB.ZIP"), bomb);
  Tree good = e2e::SampleTree(true);
  e2e::MakeArchive('Z', area.Path("files/GOOD.ZIP"), good);
  std::string asFound = area.Read("files/BOMB.ZIP");
  ASSERT_LT(asFound.size(), 200000u);
  Config("X NOTHING.*\r\n");
  e2e::Result r = Morvel("files");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("files/BOMB.ZIP"), asFound);
  std::string log = area.Read("files/MORVEL.log");
  EXPECT_NE(log.find("BOMB.ZIP could not be unpacked (archiver exit code 1), kept as found\r\n"),
            std::string::npos) << log;
  EXPECT_FALSE(area.Exists("files/BOMB.LZH"));
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/GOOD.LZH")) == good);
  EXPECT_NE(log.find("  1 files processed."), std::string::npos) << log;
  ExpectOnly("files", {"BOMB.ZIP", "GOOD.ZIP", "GOOD.LZH", "MORVEL.log"});
}

// The default reserve (10 % of this small file system): unpacking stops before the disk
// is full, the archive is kept as found and the log says why.
TEST_F(DiskTest, UnpackingStopsAtTheDiskReserve) {
  Mount("files", "8m");
  env["MORVEL_MAX_RATIO"] = "0";  // the reserve, not the ratio, stops it
  Tree bomb = {{"ZEROS.DAT", std::string(64 << 20, '\0')}, {"README.TXT", "hello"}};
  e2e::MakeArchive('Z', area.Path("files/BOMB.ZIP"), bomb);
  Tree good = e2e::SampleTree(true);
  e2e::MakeArchive('Z', area.Path("files/GOOD.ZIP"), good);
  std::string asFound = area.Read("files/BOMB.ZIP");
  e2e::Result r = Morvel("files");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("files/BOMB.ZIP"), asFound);
  std::string log = area.Read("files/MORVEL.log");
  EXPECT_NE(log.find("BOMB.ZIP could not be unpacked (archiver exit code 8: stopped at the disk's free-space "
                     "reserve), kept as found\r\n"),
            std::string::npos) << log;
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/GOOD.LZH")) == good);
  ExpectOnly("files", {"BOMB.ZIP", "GOOD.ZIP", "GOOD.LZH", "MORVEL.log"});
}

TEST_F(DiskTest, PackingFillsTheDiskForEveryTarget) {
  Mount("files", "3m");
  Tree big = {{"NOISE.BIN", e2e::Noise(1100000)}};  // does not shrink: a second copy does not fit
  Tree small = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/BIG.ZIP"), big);
  e2e::MakeArchive('Z', area.Path("files/SMALL.ZIP"), small);
  std::map<std::string, std::string> asFound = {{"BIG.ZIP", area.Read("files/BIG.ZIP")},
                                                {"SMALL.ZIP", area.Read("files/SMALL.ZIP")}};
  struct Case {
    char target;
    std::string ext;
  } cases[] = {{'L', "LZH"}, {'J', "ARJ"}, {'O', "ZOO"}, {'A', "ARC"}, {'K', "PAK"}, {'Q', "SQZ"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.ext);
    e2e::Result r = Morvel("files", {std::string(1, c.target)});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (auto& [name, bytes] : asFound) EXPECT_EQ(area.Read("files/" + name), bytes) << name;
    std::string log = area.Read("files/MORVEL.log");
    EXPECT_NE(log.find("BIG." + c.ext + " Could not be created for some reason \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  1 files processed."), std::string::npos) << log;
    EXPECT_TRUE(e2e::ReadArchive(c.target, area.Path("files/SMALL." + c.ext)) == small);
    ExpectOnly("files", {"BIG.ZIP", "SMALL.ZIP", "SMALL." + c.ext, "MORVEL.log", "arc.bat"});
    fs::remove(area.Path("files/MORVEL.log"));
    fs::remove(area.Path("files/SMALL." + c.ext));
  }
  // Into ZIP, from ARJ: Info-ZIP meets the full disk.
  fs::remove(area.Path("files/BIG.ZIP"));
  asFound.erase("BIG.ZIP");
  e2e::MakeArchive('J', area.Path("files/BIG.ARJ"), big);
  std::string arj = area.Read("files/BIG.ARJ");
  e2e::Result r = Morvel("files", {"Z"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("files/BIG.ARJ"), arj);
  EXPECT_NE(area.Read("files/MORVEL.log").find("BIG.ZIP Could not be created for some reason \r\n"),
            std::string::npos) << area.Read("files/MORVEL.log");
  ExpectOnly("files", {"BIG.ARJ", "SMALL.ZIP", "MORVEL.log"});
  for (auto& [name, bytes] : asFound) EXPECT_EQ(area.Read("files/" + name), bytes) << name;
}

TEST_F(DiskTest, CopyingBackFillsTheDisk) {
  // One archive named on the command line: the work directory on a roomy disk, the archive
  // on a full one, so that only the copy back fails.
  Mount("upload", "1200k");
  fs::create_directories(area.Path("work"));
  Tree big = {{"NOISE.BIN", e2e::Noise(700000)}};
  e2e::MakeArchive('Z', area.Path("upload/BIG.ZIP"), big);
  std::string asFound = area.Read("upload/BIG.ZIP");
  area.Write("upload/FILES.BBS", "BIG.ZIP   Noise\r\n");
  Config("P " + e2e::DosPath(area.Path("upload/FILES.BBS")) + "\r\n");
  e2e::Result r = Morvel("work", {e2e::DosPath(area.Path("upload/BIG.ZIP"))});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("upload/BIG.ZIP"), asFound);
  EXPECT_FALSE(area.Exists("upload/BIG.LZH"));
  std::string log = area.Read("upload/MORVEL.log");
  // The archive's directory is a drive of its own.
  EXPECT_TRUE(std::regex_search(log, std::regex("BIG\\.LZH could not be copied to [D-Z]:\\\\ \\(I/O ERROR      : "
                                                "Disk write error\\), BIG\\.ZIP kept as found\r\n")))
      << log;
  EXPECT_NE(r.output.find("I/O ERROR      : Disk write error\n"), std::string::npos) << r.output;
  // Not counted as converted: no gain in the log, the file list still names the archive.
  EXPECT_EQ(log.find("BIG.ZIP      "), std::string::npos) << log;
  EXPECT_EQ(area.Read("upload/FILES.BBS"), "BIG.ZIP   Noise\r\n");
  ExpectOnly("upload", {"BIG.ZIP", "FILES.BBS", "MORVEL.log"});
  EXPECT_FALSE(area.Exists("work/TEMPMVX"));
}

TEST_F(DiskTest, WritingTheLogFillsTheDisk) {
  Mount("files", "1m");
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), tree);
  std::string asFound = area.Read("files/DATA.ZIP");
  Fill("files");
  e2e::Result r = Morvel("files");
  EXPECT_EQ(r.exitCode, 101) << r.output;
  EXPECT_NE(r.output.find("Runtime error 101 on D:\\MORVEL.log: Disk write error\n"),
            std::string::npos) << r.output;
  EXPECT_EQ(area.Read("files/DATA.ZIP"), asFound);
  EXPECT_FALSE(area.Exists("files/DATA.LZH"));
}

TEST_F(DiskTest, RewritingTheFileListFillsTheDisk) {
  Mount("lists", "256k");
  fs::create_directories(area.Path("files"));
  std::string list = "DATA.ZIP     Data files\r\n";
  for (int i = 0; list.size() < 160000; ++i) list += "FILE" + std::to_string(i) + ".TXT   " + e2e::Text(60, i) + "\r\n";
  area.Write("lists/FILES.BBS", list);
  Tree tree = e2e::SampleTree(false);
  e2e::MakeArchive('Z', area.Path("files/DATA.ZIP"), tree);
  Config("P " + e2e::DosPath(area.Path("lists/FILES.BBS")) + "\r\n");
  e2e::Result r = Morvel("files");
  EXPECT_EQ(r.exitCode, 101) << r.output;
  EXPECT_NE(r.output.find("Runtime error 101 on " + e2e::DosPath(area.Path("lists")) +
                          "\\ARCPATCH.mvx: Disk write error\n"),
            std::string::npos) << r.output;
  EXPECT_EQ(area.Read("lists/FILES.BBS"), list);
  ExpectOnly("lists", {"FILES.BBS"});
  EXPECT_TRUE(e2e::ReadArchive('L', area.Path("files/DATA.LZH")) == tree);
  EXPECT_TRUE(area.Exists("files/DATA.ZIP"));
}

}  // namespace
