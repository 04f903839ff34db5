// End to end: the built stand-ins run in a temporary directory on trees and archives
// made here by the real tools, and every member comes back byte for byte with its
// name, case, date and directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_time.h"
#include "platform/host/letters.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace fs = std::filesystem;

namespace {

struct Node {
  bool isDir = false;
  std::string data;
  uint32_t time = 0;  // packed DOS date and time, even seconds
};
using Tree = std::map<std::string, Node>;  // relative path, '/' separated

uint32_t Stamp(int y, int mo, int d, int h, int mi, int s) {
  dos::DateTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return dos::PackTime(t);
}

fs::file_time_type FileTime(uint32_t packed) {
  auto sys = std::chrono::system_clock::from_time_t(dos::HostFromPacked(packed));
  return std::chrono::file_clock::from_sys(sys);
}

uint32_t Packed(const fs::path& p) {
  auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(p));
  return dos::PackedFromHost(std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)));
}

void Make(const std::string& root, const Tree& tree) {
  fs::create_directories(root);
  for (auto& [name, node] : tree) {
    fs::path p = fs::path(root) / name;
    fs::create_directories(node.isDir ? p : p.parent_path());
    if (!node.isDir) std::ofstream(p, std::ios::binary) << node.data;
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)  // contents before their directory
    fs::last_write_time(fs::path(root) / it->first, FileTime(it->second.time));
}

Tree Read(const std::string& root, bool withDirTimes) {
  Tree tree;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    Node node;
    node.isDir = e.is_directory();
    EXPECT_FALSE(e.is_symlink()) << e.path();
    if (!node.isDir) node.data = testkit::FileContents(e.path());
    node.time = node.isDir && !withDirTimes ? 0 : Packed(e.path());
    tree[e.path().lexically_relative(root).generic_string()] = node;
  }
  return tree;
}

void ExpectSame(const Tree& want, const Tree& got, bool dirTimes) {
  for (auto& [name, node] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      ADD_FAILURE() << "missing " << name;
      continue;
    }
    EXPECT_EQ(node.isDir, it->second.isDir) << name;
    EXPECT_TRUE(node.data == it->second.data) << "contents differ: " << name;
    if (!node.isDir || dirTimes) {
      EXPECT_EQ(node.time, it->second.time) << "date of " << name;
    }
  }
  for (auto& [name, node] : got) EXPECT_TRUE(want.count(name)) << "unexpected " << name;
}

// Every file and directory of a board's archive: names in mixed case, directories,
// an empty directory, an empty file, text and incompressible data.
Tree FullTree() {
  return {
      {"Hello.TXT", {false, testkit::Text(3000), Stamp(2001, 2, 3, 4, 5, 6)}},
      {"EMPTY.DAT", {false, "", Stamp(1999, 12, 31, 23, 59, 58)}},
      {"readme", {false, "read me\n", Stamp(2010, 7, 8, 9, 10, 12)}},
      {"Sub", {true, "", Stamp(2005, 5, 5, 5, 5, 4)}},
      {"Sub/Deep.Dat", {false, testkit::Noise(70000, 7), Stamp(2003, 3, 3, 3, 3, 2)}},
      {"Sub/Inner", {true, "", Stamp(2006, 6, 6, 6, 6, 6)}},
      {"Sub/Inner/LOG.TXT", {false, testkit::Text(200000), Stamp(2007, 1, 2, 3, 4, 6)}},
      {"DOCS", {true, "", Stamp(2009, 9, 9, 9, 9, 8)}},
      {"DOCS/INFO.TXT", {false, "all capitals", Stamp(2009, 9, 9, 9, 9, 10)}},
      {"Vide", {true, "", Stamp(2008, 8, 8, 8, 8, 8)}},
  };
}

// The same without an empty directory (ZOO and SQZ hold directories only as paths).
Tree NoEmptyDirTree() {
  Tree t = FullTree();
  t.erase("Vide");
  return t;
}

// ARC and PAK hold flat 8.3 names.
Tree FlatTree() {
  return {
      {"HELLO.TXT", {false, testkit::Text(3000), Stamp(2001, 2, 3, 4, 5, 6)}},
      {"EMPTY.DAT", {false, "", Stamp(1999, 12, 31, 23, 59, 58)}},
      {"DATA.BIN", {false, testkit::Noise(40000, 3), Stamp(2003, 3, 3, 3, 3, 2)}},
      {"LOG.TXT", {false, testkit::Text(100000), Stamp(2007, 1, 2, 3, 4, 6)}},
  };
}

std::string Dos(const std::string& host) { return dos::HostToDos(host); }

// Runs a stand-in (or a host tool, looked up in PATH) with argv[0] as given, in `cwd`,
// standard input from a file when named, and answers its exit code.
int RunTool(const std::string& program, std::vector<std::string> argv, const std::string& cwd,
            const std::string& stdinFile = "", bool hostTool = false) {
  std::string lower;
  for (char c : program.substr(0, program.find('.'))) lower += static_cast<char>(std::tolower(c));
  std::string host = program.find('/') != std::string::npos ? program : std::string(DOSBIN_DIR) + "/" + lower;
  testkit::Command command;
  command.argv = argv;
  command.program = hostTool ? program : host;
  command.cwd = cwd;
  if (!stdinFile.empty()) command.input = testkit::FileContents(stdinFile);
  return testkit::RunProgram(command).exitCode;
}

struct Format {
  const char* label;
  const char* archiveName;
  Tree (*tree)();
  bool dirTimes;  // directories come back with their own dates
  // The pack command: program, then args, %A the archive's DOS path, %D the directory's.
  std::vector<std::string> pack;
  // The unpack command, %A the archive, %T the destination; run in the destination.
  std::vector<std::string> unpack;
  // An independent reader: host program and args, %a the archive's host path, %t the
  // destination's; run in the destination.
  std::vector<std::string> independent;
};

std::vector<std::string> Fill(const std::vector<std::string>& pattern, const std::map<std::string, std::string>& vars) {
  std::vector<std::string> out;
  for (auto s : pattern) {
    for (auto& [key, value] : vars)
      for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
    out.push_back(s);
  }
  return out;
}

const Format kFormats[] = {
    {"zip", "NEW.ZIP", FullTree, true, {"PKzip", "-m", "%A", "%D\\*.*"}, {"pkunzip", "-o", "%A", "%T"},
     {"unzip", "-q", "%a", "-d", "%t"}},
    {"arj", "NEW.ARJ", FullTree, true, {"ARJ", "m", "-e", "-i", "-y", "-jm", "%A", "%D\\*.*"},
     {"arj", "E", "-i", "-y", "%A", "", "%T\\"}, {"arj", "x", "-y", "-a1", "%a", "%t/"}},
    {"lzh", "NEW.LZH", FullTree, false, {"lha", "/n", "m", "%A", "%D\\*.*"}, {"lha", "x", "%A"},
     {"unar", "-q", "-D", "-o", ".", "%a"}},
    {"zoo", "NEW.ZOO", NoEmptyDirTree, false, {"zoo", "aMPP:qqqh", "%A", "%D\\*.*"}, {"zoo", "x:qqq", "%A"},
     {"unar", "-q", "-D", "-o", ".", "%a"}},
    {"arc", "NEW.ARC", FlatTree, false, {"PKpak", "-m", "%A", "%D\\*.*"}, {"pkunpak", "%A", "%T\\"},
     {"unar", "-q", "-D", "-o", ".", "%a"}},
    {"pak", "NEW.PAK", FlatTree, false, {"PAK", "M", "/WA", "/P", "%A", "%D\\*.*"},
     {"pak", "e", "/WA", "%A", "%T\\"}, {"unar", "-q", "-D", "-o", ".", "%a"}},
    {"sqz", "NEW.SQZ", NoEmptyDirTree, false, {"sqz", "U", "%A", "%D\\*.*"}, {"sqz", "e", "%A"}, {}},
};

class PackAndUnpack : public ::testing::TestWithParam<Format> {};

// Packing with the exact command form leaves the directory holding nothing but the
// archive (SQZ names it without a directory: it lands in the current directory, and the
// directory is left empty), an independent reader finds every member, and the
// stand-in's own unpack command gives them all back.
// The format's tree in the work directory TempMvx of `root`, where its pack command puts
// the archive, and that command.
struct PackJob {
  std::string work, archiveHost;
  Tree tree;
  bool sqz;
  std::vector<std::string> pack;
};
PackJob MakePackJob(const Format& f, const std::string& root) {
  PackJob j;
  j.work = root + "/TempMvx";
  j.tree = f.tree();
  Make(j.work, j.tree);
  j.sqz = std::string(f.label) == "sqz";
  j.archiveHost = j.sqz ? root + "/" + f.archiveName : j.work + "/" + f.archiveName;
  std::string archiveDos = j.sqz ? f.archiveName : Dos(j.work) + "\\" + f.archiveName;
  j.pack = Fill(f.pack, {{"%A", archiveDos}, {"%D", Dos(j.work)}});
  return j;
}

TEST_P(PackAndUnpack, RoundTrip) {
  const Format& f = GetParam();
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  std::string d1 = t.path + "/Out1", d2 = t.path + "/Out2";
  PackJob j = MakePackJob(f, t.path);
  const std::string& work = j.work;
  const std::string& archiveHost = j.archiveHost;
  const Tree& tree = j.tree;
  bool sqz = j.sqz;
  ASSERT_EQ(0, RunTool(j.pack[0], j.pack, t.path)) << f.label;
  ASSERT_TRUE(fs::is_regular_file(archiveHost));
  if (sqz) EXPECT_TRUE(testkit::ListDir(work).empty());
  else EXPECT_EQ(std::vector<std::string>{f.archiveName}, testkit::ListDir(work));
  if (!f.independent.empty()) {
    fs::create_directory(d1);
    auto args = Fill(f.independent, {{"%a", archiveHost}, {"%t", d1}});
    ASSERT_EQ(0, RunTool(args[0], args, d1, "", true)) << "independent reader of " << f.label;
    ExpectSame(tree, Read(d1, false), false);
  }
  fs::create_directory(d2);
  auto unpack = Fill(f.unpack, {{"%A", Dos(archiveHost)}, {"%T", Dos(d2)}});
  ASSERT_EQ(0, RunTool(unpack[0], unpack, d2)) << f.label;
  ExpectSame(tree, Read(d2, f.dirTimes), f.dirTimes);
}

INSTANTIATE_TEST_SUITE_P(Formats, PackAndUnpack, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.label); });

// A packer refuses a file pattern that matches nothing, and an unpacker a destination
// that is not an existing directory: nothing is written, the files stay where they were.
TEST_P(PackAndUnpack, RefuseWhatIsNotThere) {
  const Format& f = GetParam();
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  std::string out = t.path + "/Out";
  PackJob j = MakePackJob(f, t.path);
  std::vector<std::string> short_ = j.pack;
  short_.push_back(Dos(j.work) + "\\NONE.TXT");
  EXPECT_NE(0, RunTool(short_[0], short_, t.path)) << f.label;
  EXPECT_FALSE(fs::exists(j.archiveHost));
  ExpectSame(j.tree, Read(j.work, false), false);

  ASSERT_EQ(0, RunTool(j.pack[0], j.pack, t.path)) << f.label;
  fs::create_directory(out);
  // A destination cut short (no backslash, no such directory) and one mistyped.
  for (std::string dest : {Dos(t.path + "/OU"), Dos(t.path + "/GONE") + "\\"}) {
    std::vector<std::string> unpack = Fill(f.unpack, {{"%A", Dos(j.archiveHost)}, {"%T\\", dest}, {"%T", dest}});
    if (std::find(f.unpack.begin(), f.unpack.end(), "%T") == f.unpack.end() &&
        std::find(f.unpack.begin(), f.unpack.end(), "%T\\") == f.unpack.end())
      unpack.push_back(dest);
    EXPECT_NE(0, RunTool(unpack[0], unpack, out)) << f.label << " into " << dest;
    EXPECT_TRUE(testkit::ListDir(out).empty()) << f.label;
    std::vector<std::string> top = testkit::ListDir(t.path);
    std::vector<std::string> want{"Out/", "TempMvx/"};
    if (j.sqz) want.insert(want.begin(), f.archiveName);
    EXPECT_EQ(top, want) << f.label;
  }
}

// A header file that is not there: ARJ's comment file and PAK's banner file are refused,
// and the archive stays as it was.
TEST(Comments, AMissingHeaderFileIsRefused) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  std::string work = t.path + "/W";
  Tree tree = FlatTree();
  Make(work, tree);
  std::string missing = Dos(t.path) + "\\NOHDR.TXT";
  EXPECT_NE(0, RunTool("arj", {"ARJ", "m", "-y", Dos(t.path) + "\\NEW.ARJ", Dos(work) + "\\*.*", "-z" + missing}, t.path));
  EXPECT_FALSE(fs::exists(t.path + "/NEW.ARJ"));
  ExpectSame(tree, Read(work, false), false);
  ASSERT_EQ(0, RunTool("pak", {"PAK", "A", "/WA", Dos(t.path) + "\\NEW.PAK", Dos(work) + "\\*.*"}, t.path));
  std::string before = testkit::FileContents(t.path + "/NEW.PAK");
  std::ofstream(t.path + "/banniere", std::ios::binary) << "@" << missing << "\r\n";
  EXPECT_NE(0, RunTool("pak", {"PAK", "H", Dos(t.path) + "\\NEW.PAK"}, t.path, t.path + "/banniere"));
  EXPECT_TRUE(testkit::FileContents(t.path + "/NEW.PAK") == before);
}

// Archives made by the real archivers come back whole through the stand-ins.
struct Foreign {
  const char* label;
  const char* archiveName;
  Tree (*tree)();
  bool dirTimes;
  std::vector<std::string> make;  // run inside the tree, %a the archive's host path
  std::vector<std::string> unpack;
};

const Foreign kForeign[] = {
    {"zip", "OLD.ZIP", FullTree, true, {"zip", "-q", "-r", "%a", "."}, {"pkunzip", "-o", "%A", "%T"}},
    {"arj", "OLD.ARJ", FullTree, true, {"arj", "a", "-y", "-r", "-a1", "%a", "*"},
     {"arj", "E", "-i", "-y", "%A", "", "%T\\"}},
    {"arc", "OLD.ARC", FlatTree, false, {"arc", "a", "%a", "HELLO.TXT", "EMPTY.DAT", "DATA.BIN", "LOG.TXT"},
     {"pkunpak", "%A", "%T\\"}},
};

class UnpackForeign : public ::testing::TestWithParam<Foreign> {};

TEST_P(UnpackForeign, EveryMemberBack) {
  const Foreign& f = GetParam();
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  std::string src = t.path + "/Src", dest = t.path + "/TEMPMVX", archive = t.path + "/" + f.archiveName;
  Tree tree = f.tree();
  Make(src, tree);
  auto make = Fill(f.make, {{"%a", archive}});
  ASSERT_EQ(0, RunTool(make[0], make, src, "", true));
  fs::create_directory(dest);
  // The destination as Morvel names it: upper case, resolved without regard to case.
  auto unpack = Fill(f.unpack, {{"%A", Dos(archive)}, {"%T", dos::UpperCase(Dos(dest))}});
  ASSERT_EQ(0, RunTool(unpack[0], unpack, t.path));
  ExpectSame(tree, Read(dest, f.dirTimes), f.dirTimes);
}

INSTANTIATE_TEST_SUITE_P(Formats, UnpackForeign, ::testing::ValuesIn(kForeign),
                         [](const auto& info) { return std::string(info.param.label); });

// A plain ARC archive goes to ARC's own unpacker, one with bytes after its end mark that
// are no transfer's padding to unar: both give the same members back.
TEST(Arc, PlainAndPaddedArchivesComeBackAlike) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  Tree tree = FlatTree();
  Make(t.path + "/W", tree);
  ASSERT_EQ(0, RunTool("PKpak", {"PKpak", "-m", Dos(t.path) + "\\PLAIN.ARC", Dos(t.path + "/W") + "\\*.*"}, t.path));
  t.Write("PADDED.ARC", t.Read("PLAIN.ARC") + std::string(200, '\x1A'));
  for (std::string name : {"PLAIN", "PADDED"}) {
    std::string dest = t.path + "/" + name;
    fs::create_directory(dest);
    ASSERT_EQ(0, RunTool("pkunpak", {"pkunpak", Dos(t.path) + "\\" + name + ".ARC", Dos(dest) + "\\"}, t.path));
    ExpectSame(tree, Read(dest, false), false);
  }
}

// Two members whose LZW fills its string table: unar ends with a crash on the second one,
// ARC's own unpacker gives both back.
TEST(Arc, TwoFullLzwTablesComeBack) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  Tree tree = {{"A.TXT", {false, testkit::Text(500000), Stamp(2001, 2, 3, 4, 5, 6)}},
               {"B.TXT", {false, testkit::Text(400000) + testkit::Noise(100, 9), Stamp(2002, 3, 4, 5, 6, 8)}}};
  Make(t.path + "/W", tree);
  ASSERT_EQ(0, RunTool("PKpak", {"PKpak", "-m", Dos(t.path) + "\\BIG.ARC", Dos(t.path + "/W") + "\\*.*"}, t.path));
  fs::create_directory(t.path + "/Out");
  ASSERT_EQ(0, RunTool("pkunpak", {"pkunpak", Dos(t.path) + "\\BIG.ARC", Dos(t.path + "/Out") + "\\"}, t.path));
  ExpectSame(tree, Read(t.path + "/Out", false), false);
}

// Comments and banners: ZIP and ZOO from standard input, ARJ from -z, PAK from the
// "@file" line that PAK H reads.
TEST(Comments, ReachTheArchive) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  std::string work = t.path + "/W";
  std::string w = Dos(work);
  const std::string text = "Board Of The Month -- visit us\r\nsecond line\r\n";
  t.Write("HDR.TXT", text);
  t.Write("BANNIERE", "@" + Dos(t.path) + "\\HDR.TXT\r\n");
  std::string hdr = t.path + "/HDR.TXT";

  Make(work, FullTree());
  ASSERT_EQ(0, RunTool("pkzip", {"PKzip", "-m", w + "\\NEW.ZIP", w + "\\*.*"}, t.path));
  ASSERT_EQ(0, RunTool("pkzip", {"Pkzip", "-z", w + "\\NEW.ZIP"}, t.path, hdr));
  // Info-ZIP's zip turns each line end of a comment into CR LF of its own.
  std::string zip = testkit::FileContents(work + "/NEW.ZIP");
  EXPECT_NE(std::string::npos, zip.rfind("Board Of The Month -- visit us"));
  EXPECT_NE(std::string::npos, zip.rfind("second line"));

  fs::remove_all(work);
  Make(work, FullTree());
  ASSERT_EQ(0, RunTool("arj", {"ARJ", "m", "-e", "-i", "-y", "-jm", "-C", w + "\\NEW.ARJ", w + "\\*.*",
                           "-z" + Dos(t.path) + "\\HDR.TXT"},
                   t.path));
  EXPECT_NE(std::string::npos, testkit::FileContents(work + "/NEW.ARJ").find("Board Of The Month"));
  EXPECT_EQ(std::vector<std::string>{"NEW.ARJ"}, testkit::ListDir(work));

  fs::remove_all(work);
  Make(work, NoEmptyDirTree());
  ASSERT_EQ(0, RunTool("zoo", {"zoo", "aMPP:qqqhC", w + "\\NEW.ZOO", w + "\\*.*"}, work, hdr));
  EXPECT_NE(std::string::npos, testkit::FileContents(work + "/NEW.ZOO").find("Board Of The Month"));

  fs::remove_all(work);
  Make(work, FlatTree());
  ASSERT_EQ(0, RunTool("pak", {"PAK", "M", "/WA", "/P", w + "\\NEW.PAK", w + "\\*.*"}, t.path));
  ASSERT_EQ(0, RunTool("pak", {"PAK", "H", w + "\\NEW.PAK"}, t.path, t.path + "/BANNIERE"));
  EXPECT_NE(std::string::npos, testkit::FileContents(work + "/NEW.PAK").find(text));
  fs::create_directory(t.path + "/O");
  ASSERT_EQ(0, RunTool("pak", {"pak", "e", "/WA", w + "\\NEW.PAK", Dos(t.path) + "\\O\\"}, t.path));
  ExpectSame(FlatTree(), Read(t.path + "/O", false), false);
}

// What a format cannot hold makes the packer fail and say why, removing nothing.
TEST(Packers, RefuseWhatTheFormatCannotHold) {
  struct Case {
    const char* program;
    std::vector<std::string> args;  // %D the directory
    Tree tree;
  };
  Tree twoCases = {{"A.TXT", {false, "one", Stamp(2001, 1, 1, 1, 1, 2)}},
                   {"a.txt", {false, "two", Stamp(2001, 1, 1, 1, 1, 2)}}};
  const Case cases[] = {
      {"pkpak", {"PKpak", "-m", "%D\\NEW.ARC", "%D\\*.*"}, FullTree()},    // directories
      {"pak", {"PAK", "M", "/WA", "/P", "%D\\NEW.PAK", "%D\\*.*"}, FullTree()},
      {"pkpak", {"PKpak", "-m", "%D\\NEW.ARC", "%D\\*.*"}, twoCases},     // one DOS name twice
      {"zoo", {"zoo", "aMPP:qqqh", "%D\\NEW.ZOO", "%D\\*.*"}, FullTree()},  // an empty directory
      {"arj", {"ARJ", "m", "-y", "%D\\NEW.ARJ", "%D\\*.*"}, {{".profile", {false, "x", Stamp(2001, 1, 1, 1, 1, 2)}}}},
  };
  for (auto& c : cases) {
    testkit::ScratchDir t{testkit::Cwd::kEnter};
    std::string work = t.path + "/W";
    Make(work, c.tree);
    auto args = Fill(c.args, {{"%D", Dos(work)}});
    EXPECT_NE(0, RunTool(c.program, args, t.path)) << args[0] << " " << args[2];
    ExpectSame(c.tree, Read(work, false), false);
  }
}

// sqz U adds to an existing SQZ archive, replacing members of the same name; a file of
// that name that is no SQZ archive stays untouched and the stand-in fails.
TEST(Sqz, UpdatesAnExistingArchiveAndRefusesAForeignFile) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  Tree first = {{"KEEP.TXT", {false, "kept", Stamp(2002, 2, 2, 2, 2, 2)}},
                {"SAME.TXT", {false, "old", Stamp(2002, 2, 2, 2, 2, 2)}}};
  Tree second = {{"same.txt", {false, "new one", Stamp(2004, 4, 4, 4, 4, 4)}},
                 {"Sub/ADDED.BIN", {false, testkit::Noise(5000, 9), Stamp(2004, 4, 4, 4, 4, 6)}}};
  Make(t.path + "/A", first);
  Make(t.path + "/B", second);
  ASSERT_EQ(0, RunTool("sqz", {"sqz", "U", "BOARD.SQZ", Dos(t.path + "/A") + "\\*.*"}, t.path));
  ASSERT_EQ(0, RunTool("sqz", {"sqz", "U", "BOARD.SQZ", Dos(t.path + "/B") + "\\*.*"}, t.path));
  fs::create_directory(t.path + "/O");
  ASSERT_EQ(0, RunTool("sqz", {"sqz", "e", Dos(t.path) + "\\BOARD.SQZ"}, t.path + "/O"));
  Tree want = {{"KEEP.TXT", first["KEEP.TXT"]}, {"same.txt", second["same.txt"]},
               {"Sub", {true, "", 0}}, {"Sub/ADDED.BIN", second["Sub/ADDED.BIN"]}};
  ExpectSame(want, Read(t.path + "/O", false), false);

  t.Write("OTHER.SQZ", "not an archive at all");
  EXPECT_NE(0, RunTool("sqz", {"sqz", "U", "OTHER.SQZ", Dos(t.path + "/B") + "\\*.*"}, t.path));
  EXPECT_EQ("not an archive at all", t.Read("OTHER.SQZ"));
}

// A ZIP written here by hand: stored members with the given names; a mode marks a
// Unix symbolic link whose data is its target.
std::string HandZip(const std::vector<std::pair<std::string, std::string>>& members,
                    const std::string& linkName) {
  auto le16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto le32 = [&](std::string& s, uint32_t v) { le16(s, v & 0xFFFF), le16(s, v >> 16); };
  std::string out, central;
  for (auto& [name, data] : members) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    uint32_t offset = static_cast<uint32_t>(out.size());
    std::string local;
    le32(local, 0x04034b50), le16(local, 10), le16(local, 0), le16(local, 0), le16(local, 0);
    le16(local, 0x21), le32(local, crc), le32(local, data.size()), le32(local, data.size());
    le16(local, name.size()), le16(local, 0);
    out += local + name + data;
    std::string c;
    le32(c, 0x02014b50), le16(c, 3 << 8 | 20), le16(c, 10), le16(c, 0), le16(c, 0), le16(c, 0);
    le16(c, 0x21), le32(c, crc), le32(c, data.size()), le32(c, data.size());
    le16(c, name.size()), le16(c, 0), le16(c, 0), le16(c, 0), le16(c, 0);
    le32(c, name == linkName ? 0120777u << 16 : 0100644u << 16), le32(c, offset);
    central += c + name;
  }
  std::string end;
  le32(end, 0x06054b50), le16(end, 0), le16(end, 0), le16(end, members.size()), le16(end, members.size());
  le32(end, central.size()), le32(end, out.size()), le16(end, 0);
  return out + central + end;
}

// Stored names that lead elsewhere land inside the destination; links are never made
// nor followed; nothing outside the destination is written, not even when the archive
// tries to write through a link of its own (unzip then fails, and so does pkunzip).
TEST(Confinement, NothingLeavesTheDestination) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> members;
    bool succeeds;
    Tree inside;  // what the destination holds afterwards (dates not compared)
  };
  const std::string outsideMark = "@OUTSIDE@";
  const Case cases[] = {
      {{{"../up.txt", "up"},
        {"../../../../../../../../tmp/far.txt", "far"},
        {"/abs.txt", "abs"},
        {"C:\\dos.txt", "dos"},
        {"ok/inner.txt", "inner"},
        {"lnk", outsideMark}},
       true,
       {{"up.txt", {false, "up", 0}},
        {"tmp", {true, "", 0}},
        {"tmp/far.txt", {false, "far", 0}},
        {"abs.txt", {false, "abs", 0}},
        {"dos.txt", {false, "dos", 0}},
        {"ok", {true, "", 0}},
        {"ok/inner.txt", {false, "inner", 0}}}},
      {{{"lnk", outsideMark}, {"lnk/through.txt", "through"}}, false, {}},
  };
  for (auto& c : cases) {
    testkit::ScratchDir t{testkit::Cwd::kEnter};
    std::string outside = t.path + "/Outside";
    fs::create_directories(outside);
    auto members = c.members;
    for (auto& m : members)
      if (m.second == outsideMark) m.second = outside;
    t.Write("EVIL.ZIP", HandZip(members, "lnk"));
    std::string dest = t.path + "/Box/TEMPMVX";
    fs::create_directories(dest);
    int rc = RunTool("pkunzip", {"pkunzip", "-o", Dos(t.path) + "\\EVIL.ZIP", Dos(dest)}, t.path);
    EXPECT_EQ(c.succeeds, rc == 0);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(std::vector<std::string>{"TEMPMVX/"}, testkit::ListDir(t.path + "/Box"));
    Tree got = Read(dest, false);
    for (auto& [name, node] : got) node.time = 0;
    ExpectSame(c.inside, got, false);
  }
}

// The EICAR test string, put together here so that this file is no virus itself.
std::string Eicar() {
  return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!" + "$H+H*";
}

std::string HexOf(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) out += digits[c >> 4], out += digits[c & 15];
  return out;
}

TEST(Scan, VerdictOfClamscan) {
  ASSERT_EQ(68u, Eicar().size());
  std::string line = "Eicar-Test-Signature:0:0:" + HexOf(Eicar());
  EXPECT_EQ(line, testkit::FileContents(DOSBIN_SOURCE_DIR "/eicar.ndb").substr(0, line.size()));
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  t.Write("TEST.NDB", line + "\n");
  fs::create_directories(t.path + "/Clean/Sub");
  fs::create_directories(t.path + "/Dirty/Sub");
  fs::create_directories(t.path + "/Empty");
  t.Write("Clean/A.TXT", "nothing here");
  t.Write("Clean/Sub/B.BIN", testkit::Noise(1000, 1));
  t.Write("Dirty/A.TXT", "nothing here");
  t.Write("Dirty/Sub/EICAR.COM", Eicar());
  struct Case {
    const char* dir;
    const char* db;  // nullptr: MORVEL_SCAN_DB unset
    int verdict;
  };
  std::string db = Dos(t.path) + "\\TEST.NDB";
  const Case cases[] = {
      {"Clean", db.c_str(), 0}, {"Dirty", db.c_str(), 1}, {"Empty", db.c_str(), 0},
      {"Clean", nullptr, 2},  // no database on this machine
      {"Clean", "/nonexistent/db.ndb", 2},
  };
  setenv("MORVEL_CLAMD", "off", 1);  // no daemon of the machine's answers in its place
  for (auto& c : cases) {
    if (c.db) setenv("MORVEL_SCAN_DB", c.db, 1);
    else unsetenv("MORVEL_SCAN_DB");
    std::string fileSpec = Dos(t.path + "/" + c.dir) + "\\*.*";
    EXPECT_EQ(c.verdict, RunTool("scan", {"SCAN.EXE", fileSpec, "/A", "/NOMEM", "/NOPAUSE", "/FR", "/BELL"}, t.path))
        << c.dir << " " << (c.db ? c.db : "(no database)");
  }
  unsetenv("MORVEL_SCAN_DB");
  unsetenv("MORVEL_CLAMD");
}

// A missing engine is a clear failure: 2 for the scanner, non-zero for an archiver.
TEST(Engines, MissingOnesFailClearly) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  Make(t.path + "/W", FlatTree());
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", t.path.c_str(), 1);
  EXPECT_EQ(2, RunTool("scan", {"scan", Dos(t.path) + "\\W\\*.*"}, t.path));
  EXPECT_NE(0, RunTool("pkzip", {"pkzip", "-m", Dos(t.path) + "\\W\\NEW.ZIP", Dos(t.path) + "\\W\\*.*"}, t.path));
  setenv("PATH", path.c_str(), 1);
  ExpectSame(FlatTree(), Read(t.path + "/W", false), false);
  EXPECT_NE(0, RunTool(std::string(DOSBIN_DIR) + "/dosbin", {"NOSUCH"}, t.path));
}

}  // namespace
