// Areas at host paths of any length, as Linux boards keep them, with the program's directory
// (MORVEL.MVX, the header and the add file) at a long host path too: every conversion is
// whole, and the area holds the uploads, the new archives, the log and the file list only.
#include <gtest/gtest.h>

#include <filesystem>

#include "ground/kinds.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Tree;

const char kHeader[] = "Downloaded from The Night Owl BBS, node 3";
const char kAdded[] = "Call The Night Owl BBS at 555-0142, 300 to 2400 baud, 24 hours a day.\r\n";

// `base` followed by directories up to `length` characters in all; "" when it is longer.
std::string PathOfLength(const std::string& base, size_t length) {
  if (base.size() + 2 > length) return "";
  std::string path = base;
  while (length - path.size() > 9) path += "/dddddddd";
  return path + "/" + std::string(length - path.size() - 1, 'e');
}

// Two uploads of other kinds, the first with subdirectories where the target keeps them.
std::string SourceKinds(char target) {
  std::string kinds;
  for (char k : std::string("ZJ"))
    if (k != target && kinds.empty()) kinds += k;
  for (char k : std::string("LOAKQ"))
    if (k != target && kinds.size() < 2) kinds += k;
  return kinds;
}

struct LongPaths : testing::TestWithParam<std::tuple<size_t, char>> {};

TEST_P(LongPaths, EveryConversionWholeAndNothingElseInTheArea) {
  const auto [length, target] = GetParam();
  // With the header and the add file at some lengths, without at the others.
  const bool extras = length == 47 || length == 200;
  e2e::Area scratch;
  const std::string areaPath = PathOfLength(scratch.path, length);
  if (areaPath.empty()) GTEST_SKIP() << "the scratch directory is longer than " << length;
  const std::string area = areaPath.substr(scratch.path.size() + 1);
  fs::create_directories(areaPath);
  const std::string bin = PathOfLength(scratch.path + "/program", 200).substr(scratch.path.size() + 1);
  fs::create_directories(scratch.Path(bin));
  fs::create_symlink(e2e::Morvel(), scratch.Path(bin + "/morvel"));
  scratch.Write(bin + "/HDR.TXT", std::string(kHeader) + "\r\n");
  scratch.Write(bin + "/NOTE.TXT", kAdded);
  std::string config = "P FILES.BBS\r\n";
  if (extras)
    config += "H " + e2e::DosPath(scratch.Path(bin + "/HDR.TXT")) + "\r\nA " +
              e2e::DosPath(scratch.Path(bin + "/NOTE.TXT")) + "\r\n";
  scratch.Write(bin + "/MORVEL.MVX", config);
  scratch.Write("scan/EICAR.NDB", e2e::EicarDatabase());

  const std::string sources = SourceKinds(target);
  std::vector<Tree> trees;
  std::string list;
  std::vector<std::string> expected{"FILES.BBS", "MORVEL.log"};
  for (size_t i = 0; i < sources.size(); ++i) {
    bool dirs = i == 0 && morvel::FindKind(target)->holdsDirectories;
    trees.push_back(e2e::SampleTree(dirs, static_cast<unsigned>(length * 5 + i)));
    std::string name = "UP" + std::to_string(i + 1) + ".";
    e2e::MakeArchive(sources[i], scratch.Path(area + "/" + name + e2e::Extension(sources[i])), trees.back());
    list += name + e2e::Extension(sources[i]) + "  an upload\r\n";
    expected.push_back(name + e2e::Extension(sources[i]));
    expected.push_back(name + e2e::Extension(target));
  }
  scratch.Write(area + "/FILES.BBS", list);

  e2e::Result r = e2e::RunProgram({scratch.Path(bin + "/morvel"), std::string(1, target)}, areaPath,
                                  {{"MORVEL_SCAN_DB", scratch.Path("scan/EICAR.NDB")}});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string log = scratch.Read(area + "/MORVEL.log");
  EXPECT_EQ(log.find("PROBLEM"), std::string::npos) << log;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(scratch.List(area), expected) << r.output << log;
  std::string newList;
  for (size_t i = 0; i < sources.size(); ++i) {
    std::string made = "UP" + std::to_string(i + 1) + "." + e2e::Extension(target);
    newList += made + "  an upload\r\n";
    Tree want = trees[i];
    if (extras) want["NOTE.TXT"] = kAdded;
    Tree got = e2e::ReadArchive(target, scratch.Path(area + "/" + made));
    EXPECT_TRUE(got == want) << made << ": " << e2e::Describe(got);
    EXPECT_NE(log.find("UP" + std::to_string(i + 1) + "." + e2e::Extension(sources[i]) + " "), std::string::npos)
        << log;
    // The formats that carry a comment or banner carry the header's text.
    if (extras && std::string("ZJOK").find(target) != std::string::npos)
      EXPECT_NE(scratch.Read(area + "/" + made).find(kHeader), std::string::npos) << made;
  }
  EXPECT_EQ(scratch.Read(area + "/FILES.BBS"), newList);
}

INSTANTIATE_TEST_SUITE_P(AtEveryLength, LongPaths,
                         testing::Combine(testing::Values(20, 40, 47, 64, 100, 200),
                                          testing::Values('Z', 'J', 'L', 'O', 'A', 'K', 'Q')),
                         [](const testing::TestParamInfo<LongPaths::ParamType>& info) {
                           return std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

}  // namespace
