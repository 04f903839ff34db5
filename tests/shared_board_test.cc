// Root on a shared board: the file area belongs to the board's user, who can rename and
// plant links in it while a run works, and uploads arrive mid-run. A test interpreter of
// ours (meddle_cmd, named by COMSPEC) does what the area's owner would at a named step of
// the run, so every race happens at the same moment each time.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_host.h"
#include "platform/dos/ownership.h"
#include "platform/host/file_lock.h"
#include "platform/host/letters.h"
#include "platform/host/process_control.h"
#include "testkit/e2e.h"

namespace {

namespace fs = std::filesystem;
using e2e::Area;

struct SharedBoardTest : testing::Test {
  Area area;
  std::map<std::string, std::string> env;
  void SetUp() override {
    env = e2e::Install(area);
    MakeVictim();
  }
  void MakeVictim() {
    fs::remove_all(area.Path("victim"));
    fs::create_directories(area.Path("victim/SUB"));
    area.Write("victim/KEEP.TXT", "the victim's own");
    area.Write("victim/SUB/DEEP.TXT", "deeper");
  }
  void Config(const std::string& text) { area.Write("bin/MORVEL.MVX", text); }
  // At the first command whose tail holds `when`, the steps of `what` (see meddle_cmd).
  void Meddle(const std::string& when, const std::string& what, bool after = false) {
    env["COMSPEC"] = e2e::BuildDir() + "/meddle_cmd";
    env["MORVEL_MEDDLE_NEXT"] = e2e::BuildDir() + "/doscmd";
    env["MORVEL_MEDDLE_WHEN"] = when;
    env["MORVEL_MEDDLE_DO"] = what;
    env["MORVEL_MEDDLE_DONE"] = area.Path("meddled");
    if (after) env["MORVEL_MEDDLE_AFTER"] = "1";
  }
  // The board's user runs it: as root, the area is handed to nobody and the run is nobody's.
  e2e::Result MorvelAsBoardUser() {
    if (!dos::IsSuperUser()) return Morvel();
    e2e::MustRun({"chown", "-R", "65534:65534", area.path}, "");
    return Morvel({}, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  e2e::Result Morvel(const std::vector<std::string>& args = {}, std::vector<std::string> argv = {}) {
    argv.push_back(area.Path("bin/morvel"));
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::RunProgram(argv, area.Path("files"), env);
  }
  std::string Log() { return area.Read("files/MORVEL.log"); }
  // The log says that the run stopped because TEMPMVX was replaced by a link.
  void StoppedForALink() {
    EXPECT_NE(Log().find("TEMPMVX is no longer the one this run made (" + area.Path("files/TEMPMVX") +
                         " has been replaced by a link): the run stops"),
              std::string::npos)
        << Log();
  }
  void VictimUntouched() {
    EXPECT_EQ(area.List("victim"), (std::vector<std::string>{"KEEP.TXT", "SUB/", "SUB/DEEP.TXT"}));
    EXPECT_EQ(area.Read("victim/KEEP.TXT"), "the victim's own");
  }
};

// The work directory moved aside and a link to another tree put in its place once the
// first archive is unpacked: nothing of that tree is touched, and the run stops.
TEST_F(SharedBoardTest, AWorkDirectoryReplacedByALinkStopsTheRun) {
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  e2e::MakeArchive('Z', area.Path("files/UPLOAD2.ZIP"), e2e::SampleTree(false, 2));
  Meddle("arcscan", "rename|" + area.Path("files/TEMPMVX") + "|" + area.Path("files/TEMPOLD") +
                        ";symlink|" + area.Path("victim") + "|" + area.Path("files/TEMPMVX"));
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 14) << r.output;
  VictimUntouched();
  StoppedForALink();
  EXPECT_FALSE(area.Exists("files/UPLOAD.LZH"));
  EXPECT_TRUE(fs::is_symlink(area.Path("files/TEMPMVX")));
}

// The same with another directory of the owner's in its place.
TEST_F(SharedBoardTest, AWorkDirectoryReplacedByAnotherStopsTheRun) {
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  area.Write("files/OTHER/MINE.TXT", "the owner's");
  Meddle("arcscan", "rename|" + area.Path("files/TEMPMVX") + "|" + area.Path("files/TEMPOLD") +
                        ";rename|" + area.Path("files/OTHER") + "|" + area.Path("files/TEMPMVX"));
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 14) << r.output;
  EXPECT_EQ(area.Read("files/TEMPMVX/MINE.TXT"), "the owner's");
  EXPECT_NE(Log().find("has been replaced by another directory"), std::string::npos) << Log();
}

// The same swap made by the host archiver itself as it starts (a wrapper of ours first on
// PATH, under the archiver's name): the unpack and the packers that remove what they pack
// reach the directory Morvel holds, never the link's target, and the run stops.
TEST_F(SharedBoardTest, AWorkDirectorySwappedAsTheHostArchiverStartsLeavesTheLinksTargetAlone) {
  struct Case {
    char outer, target;
    const char* engine;
  };
  for (const Case& c : {Case{'Z', 'L', "unzip"}, Case{'L', 'Z', "zip"}, Case{'Z', 'J', "arj"}}) {
    SCOPED_TRACE(c.engine);
    std::string real;
    for (const std::string& dir : dos::HostPathDirs())
      if (real.empty() && dos::IsHostExecutable(dir + "/" + c.engine)) real = dir + "/" + c.engine;
    ASSERT_FALSE(real.empty()) << c.engine;
    fs::create_directories(area.Path("hostbin"));
    fs::create_symlink(e2e::BuildDir() + "/meddle_cmd", area.Path(std::string("hostbin/") + c.engine));
    env["PATH"] = area.Path("hostbin") + ":" + std::getenv("PATH");
    env["MORVEL_MEDDLE_NEXT"] = real;
    env["MORVEL_MEDDLE_WHEN"] = "";
    env["MORVEL_MEDDLE_DO"] = "rename|" + area.Path("files/TEMPMVX") + "|" + area.Path("files/TEMPOLD") +
                              ";symlink|" + area.Path("victim") + "|" + area.Path("files/TEMPMVX");
    env["MORVEL_MEDDLE_DONE"] = area.Path("meddled");
    e2e::MakeArchive(c.outer, area.Path("files/UPLOAD." + e2e::Extension(c.outer)), e2e::SampleTree(false));
    e2e::Result r = Morvel({std::string(1, c.target)});
    EXPECT_TRUE(area.Exists("meddled"));
    EXPECT_EQ(r.exitCode, 14) << r.output;
    VictimUntouched();
    StoppedForALink();
    for (const std::string& dir : {"files", "hostbin"}) fs::remove_all(area.Path(dir));
    fs::remove(area.Path("meddled"));
    fs::create_directories(area.Path("files"));
    MakeVictim();
  }
}

// The area's owner moves the scan's batch file aside and puts one of its own under that
// name before the interpreter reads it: the owner's commands never run (as root they would
// reach anything), and the scan that did not run is a failed one.
TEST_F(SharedBoardTest, ABatchFilePutInPlaceOfMorvelsIsNotRun) {
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  const std::string batch = area.Path("files/arcscan.bat");
  Meddle("arcscan", "rename|" + batch + "|" + batch + ".old;write|" + batch + "|copy UPLOAD.ZIP PWNED.ZIP\r\n");
  e2e::Result r = Morvel();
  EXPECT_TRUE(area.Exists("meddled"));
  EXPECT_FALSE(area.Exists("files/PWNED.ZIP")) << r.output;
  EXPECT_EQ(r.exitCode, 13) << r.output;
  EXPECT_NE(Log().find("Could not scan UPLOAD.ZIP"), std::string::npos) << Log();
}

// A directory of mode 000 in an upload, unpacked by the board's own user: its files are
// scanned and packed like any other, the walk goes on, and the work directory goes at the end.
TEST_F(SharedBoardTest, AnUnpackedDirectoryThatDeniesItsOwnerIsOpenedUp) {
  area.Write("files/LOCKED.ZIP",
             e2e::StoredZip({{"LOCKED/", "", 0040000},
                             {"LOCKED/INNER.TXT", "inside", e2e::kUnixRegular | 0000},
                             {"OPEN.TXT", "open", e2e::kUnixRegular | 0644}}));
  e2e::MakeArchive('Z', area.Path("files/NEXT.ZIP"), e2e::SampleTree(false));
  e2e::Result r = MorvelAsBoardUser();
  EXPECT_EQ(r.exitCode, 0) << r.output << Log();
  EXPECT_FALSE(area.Exists("files/TEMPMVX"));
  EXPECT_TRUE(area.Exists("files/LOCKED.LZH")) << Log();
  EXPECT_TRUE(area.Exists("files/NEXT.LZH")) << Log();
}

}  // namespace

namespace {

// A work directory of the area's owner's, left empty in the area or put in the place of
// the one just made, is not taken: its owner could add files to it between the scan and
// the pack. Nothing is treated, and the screen says which name is in the way.
TEST_F(SharedBoardTest, AWorkDirectoryOfTheAreasOwnerIsNotTaken) {
  if (!dos::IsSuperUser()) GTEST_SKIP() << "a directory of another user needs root to set up";
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "put in the place of the one made" : "left in the area");
    e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
    if (swapped) {
      env["MORVEL_TEST_WORKDIR_HOOK"] = e2e::BuildDir() + "/meddle_cmd";
      env["MORVEL_MEDDLE_WHEN"] = "TEMPMVX";
      env["MORVEL_MEDDLE_DO"] = "rename|" + area.Path("files/TEMPMVX") + "|" + area.Path("TEMPOLD") +
                                ";run|/usr/bin/mkdir|" + area.Path("files/TEMPMVX") +
                                ";run|/usr/bin/chown|65534:65534|" + area.Path("files/TEMPMVX");
      env["MORVEL_MEDDLE_DONE"] = area.Path("meddled");
    } else {
      fs::create_directory(area.Path("files/TEMPMVX"));
      e2e::MustRun({"chown", "65534:65534", area.Path("files/TEMPMVX")}, "");
    }
    e2e::Result r = Morvel();
    EXPECT_EQ(swapped, area.Exists("meddled"));
    EXPECT_EQ(r.exitCode, 11) << r.output;
    EXPECT_NE(r.output.find("TEMPMVX is in the way: nothing treated"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_empty(area.Path("files/TEMPMVX")));
    EXPECT_FALSE(area.Exists("files/UPLOAD.LZH"));
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
  }
}

// A link under the name of a file Morvel writes in the area, to an outside file or to
// none: nothing is treated, nothing is written through it, and the screen says which name
// is in the way.
TEST_F(SharedBoardTest, ALinkUnderOneOfMorvelsNamesIsInTheWay) {
  for (const char* name : {"MORVEL.log", "ARCPATCH.MVX", "arc.bat", "arcscan.bat", "ALARM.MVX", "TEMPMVX"}) {
    SCOPED_TRACE(name);
    area.Write("victim/FILE.TXT", "outside");
    for (const char* to : {"victim/FILE.TXT", "victim/NEW.TXT"}) {
      e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
      fs::create_symlink(area.Path(to), area.Path(std::string("files/") + name));
      e2e::Result r = Morvel();
      EXPECT_EQ(r.exitCode, 11) << r.output;
      EXPECT_NE(r.output.find(dos::UpperCase(name) + " is in the way: nothing treated"), std::string::npos)
          << r.output;
      // Said on standard error too, so that cron's mail says why nothing was treated.
      EXPECT_NE(r.output.find(dos::UpperCase(name) + " is not Morvel's"), std::string::npos) << r.output;
      EXPECT_EQ(area.Read("victim/FILE.TXT"), "outside");
      EXPECT_FALSE(area.Exists("victim/NEW.TXT"));
      EXPECT_FALSE(area.Exists("files/UPLOAD.LZH"));
      fs::remove_all(area.Path("files"));
      fs::create_directories(area.Path("files"));
    }
  }
}

// A file list that is a link: rewritten in its target's place when that lies in the area
// (the link stays a link), left as it is with a problem entry when it leads outside.
TEST_F(SharedBoardTest, AFileListThatIsALinkIsRewrittenOnlyInsideTheArea) {
  Config("P Files.BBS\r\n");
  for (bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside" : "outside");
    std::string target = inside ? "files/LISTS/REAL.BBS" : "victim/REAL.BBS";
    area.Write(target, "UPLOAD.ZIP  An upload\r\n");
    e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
    fs::create_symlink(area.Path(target), area.Path("files/Files.BBS"));
    e2e::Result r = Morvel();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink(area.Path("files/Files.BBS")));
    EXPECT_EQ(area.Read(target), inside ? "UPLOAD.LZH  An upload\r\n" : "UPLOAD.ZIP  An upload\r\n");
    if (!inside) {
      EXPECT_NE(Log().find("is a link to " + area.Path(target) + ", outside the file area: the list is left as it is"),
                std::string::npos) << Log();
    }
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
  }
}

}  // namespace

namespace {

// The list keeps the owner, group and mode the board gave it, and a new archive takes
// those of the archive it was converted from. Giving them another owner needs root: without
// it, the modes alone are kept and looked at.
TEST_F(SharedBoardTest, WhatIsWrittenInThePlaceOfAnotherKeepsItsOwnerAndMode) {
  Config("P Files.BBS\r\n");
  area.Write("files/Files.BBS", "UPLOAD.ZIP  An upload\r\n");
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  fs::permissions(area.Path("files/Files.BBS"), fs::perms(0664));
  fs::permissions(area.Path("files/UPLOAD.ZIP"), fs::perms(0640));
  bool root = dos::IsSuperUser();
  if (root) e2e::MustRun({"chown", "65534:65534", area.Path("files/Files.BBS"), area.Path("files/UPLOAD.ZIP")}, "");
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(area.Read("files/Files.BBS"), "UPLOAD.LZH  An upload\r\n");
  dos::Ownership list, made;
  ASSERT_TRUE(dos::GetOwnership(e2e::DosPath(area.Path("files/Files.BBS")), &list));
  ASSERT_TRUE(dos::GetOwnership(e2e::DosPath(area.Path("files/UPLOAD.LZH")), &made));
  EXPECT_EQ(list.mode, 0664u);
  EXPECT_EQ(made.mode, 0640u);
  if (!root) return;
  EXPECT_EQ(list.owner, 65534u);
  EXPECT_EQ(list.group, 65534u);
  EXPECT_EQ(made.owner, 65534u);
  EXPECT_EQ(made.group, 65534u);
}

}  // namespace

namespace {

// A program that holds the list's lock and never lets go (a hung board node, or the area's
// owner on purpose) does not hold the run: past MORVEL_LIST_WAIT the list is left as it
// was and the log says why.
TEST_F(SharedBoardTest, AListLockedForGoodIsLeftAsItWas) {
  Config("P Files.BBS\r\n");
  area.Write("files/Files.BBS", "UPLOAD.ZIP  An upload\r\n");
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  dos::FileLock board;
  std::string error;
  ASSERT_TRUE(board.TryTake(area.Path("files/Files.BBS"), &error)) << error;
  env["MORVEL_LIST_WAIT"] = "0";
  e2e::Result r = Morvel();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(area.Exists("files/UPLOAD.LZH"));
  EXPECT_EQ(area.Read("files/Files.BBS"), "UPLOAD.ZIP  An upload\r\n");
  EXPECT_NE(Log().find("Files.BBS: another program held it for 0 s; the list is left as it was"), std::string::npos)
      << Log();
}

// The board adds lines to the list while Morvel rewrites it: the list is locked (flock and
// record lock) from the read to the rename, and what a program that did not wait added to
// the old list comes over into the new one.
TEST_F(SharedBoardTest, LinesAddedToTheListDuringTheRewriteAreKept) {
  Config("P Files.BBS\r\n");
  std::string list = "UPLOAD.ZIP  An upload\r\n";
  for (int i = 0; i < 3000; ++i) list += "OLD" + std::to_string(i) + ".TXT  line " + std::to_string(i) + "\r\n";
  area.Write("files/Files.BBS", list);
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  std::string added;
  for (int i = 0; i < 5; ++i) added += "NEW" + std::to_string(i) + ".ZIP  arrived during the rewrite\r\n";
  env["MORVEL_TEST_LIST_HOOK"] = e2e::BuildDir() + "/list_cmd";
  env["MORVEL_LIST_SEEN"] = area.Path("seen");
  env["MORVEL_LIST_ADD"] = added;
  e2e::Result r = Morvel();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("seen"), "locked");
  EXPECT_EQ(area.Read("files/Files.BBS"), "UPLOAD.LZH  An upload\r\n" + list.substr(23) + added);
}

}  // namespace

namespace {

// An upload holding an archive under the new archive's own name: the new archive is made,
// with every member, the inner archive among them, by our own writers (LZH) and through
// the archivers that add to an archive of the name given (ZIP, ARJ).
TEST_F(SharedBoardTest, AMemberNamedLikeTheNewArchiveIsPackedAsAMember) {
  for (auto [outer, target] : {std::pair{'Z', 'L'}, std::pair{'L', 'Z'}, std::pair{'Z', 'J'}}) {
    SCOPED_TRACE(std::string(1, outer) + " into " + target);
    std::string ext = e2e::Extension(target);
    e2e::MakeArchive(target, area.Path("INNER." + ext), {{"TINY.TXT", "tiny"}});
    e2e::Tree upload = {{"README.TXT", "read me\r\n"}, {"PROG.EXE", std::string(3000, 'P')},
                        {"UPLOAD." + ext, area.Read("INNER." + ext)}};
    e2e::MakeArchive(outer, area.Path("files/UPLOAD." + e2e::Extension(outer)), upload);
    e2e::Result r = Morvel({std::string(1, target)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(e2e::ReadArchive(target, area.Path("files/UPLOAD." + ext)), upload) << Log();
    EXPECT_FALSE(area.Exists("files/TEMPMVX"));
    fs::remove_all(area.Path("files"));
    fs::create_directories(area.Path("files"));
  }
}

}  // namespace

namespace {

// What stands under the new archive's name changes while the archive is converted: an
// upload under the new name arrives, or the archive repacked under its own name is
// replaced by a new version or grows in place. The file there is kept as it is then, the
// new archive goes beside it under a name that says so, and the log says why. The last
// case replaces the archive between the last look at it and the exchange (through a test
// hook of the copy that places): the exchange is undone.
TEST_F(SharedBoardTest, AnArchiveThatChangesWhileItIsConvertedIsKept) {
  const std::string old = e2e::StoredLzh({{"A.TXT", "first"}, {"B.TXT", "second"}});
  const std::string newVersion = e2e::StoredLzh({{"A.TXT", "first"}, {"B.TXT", "second"}, {"C.TXT", "third"}});
  struct Case {
    const char* upload;
    const char* meddle;  // on the copy that places the new archive
    const char* kept;    // what then stands under the new archive's name
    const char* aside;
    bool atExchange = false;
  } cases[] = {
      {"UTIL1.ZIP", "write|files/UTIL1.LZH|another upload", "another upload", "UTIL1NEW.LZH"},
      {"OLD.LZH", "rename|NEWVER.LZH|files/OLD.LZH", "", "OLDNEW.LZH"},
      {"OLD.LZH", "append|files/OLD.LZH|a member more", "", "OLDNEW.LZH"},
      {"OLD.LZH", "rename|NEWVER.LZH|files/OLD.LZH", "", "OLDNEW.LZH", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.upload) + " " + c.meddle);
    fs::remove_all(area.Path("files"));
    fs::remove(area.Path("meddled"));
    fs::create_directories(area.Path("files"));
    area.Write("NEWVER.LZH", newVersion);
    std::string upload = c.upload;
    if (upload == "OLD.LZH") area.Write("files/OLD.LZH", old);
    else e2e::MakeArchive('Z', area.Path("files/" + upload), {{"A.TXT", "first"}, {"B.TXT", "second"}});
    std::string newName = upload.substr(0, upload.find('.')) + ".LZH";
    std::string expected = *c.kept ? c.kept
                           : std::string(c.meddle).find("append") == 0 ? old + "a member more"
                                                                       : newVersion;
    std::string what = c.meddle;
    for (const char* part : {"files/", "NEWVER"}) {
      for (size_t at = 0; (at = what.find(std::string("|") + part, at)) != std::string::npos; at += 2)
        what.insert(at + 1, area.path + "/");
    }
    Meddle("/c copy ", what);
    if (c.atExchange) {
      env.erase("COMSPEC");
      env.erase("MORVEL_MEDDLE_NEXT");
      env["MORVEL_MEDDLE_WHEN"] = "OLD.LZH";
      env["MORVEL_TEST_PLACE_HOOK"] = e2e::BuildDir() + "/meddle_cmd";
    }
    e2e::Result r = Morvel();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(area.Exists("meddled"));
    EXPECT_EQ(area.Read("files/" + newName), expected);
    EXPECT_EQ(e2e::ReadArchive('L', area.Path(std::string("files/") + c.aside)),
              (e2e::Tree{{"A.TXT", "first"}, {"B.TXT", "second"}}))
        << Log();
    EXPECT_NE(Log().find(upload + " converted, but " + newName + " changed or arrived while it was made: both "
                         "kept, the new archive is " + c.aside),
              std::string::npos)
        << Log();
  }
}

}  // namespace

namespace {

// A work directory that cannot be emptied (a file in it made immutable, which stops even
// root; so the test needs root): the log says why, the archive in hand is kept as found,
// no further archive is treated (its files would mix with what is left), and the run
// ends normally.
TEST_F(SharedBoardTest, AWorkDirectoryThatCannotBeEmptiedIsReported) {
  if (!dos::IsSuperUser()) GTEST_SKIP() << "an immutable file needs root";
  std::string good = (e2e::MakeArchive('Z', area.Path("GOOD.ZIP"), e2e::SampleTree(false)), area.Read("GOOD.ZIP"));
  area.Write("files/BROKEN.ZIP", good.substr(0, good.size() / 2));
  area.Write("files/NEXT.ZIP", good);
  std::string stuck = area.Path("files/TEMPMVX/STUCK.TXT");
  Meddle("pkunzip", "write|" + stuck + "|stuck;run|/usr/bin/chattr|+i|" + stuck, true);
  e2e::Result r = Morvel();
  e2e::MustRun({"/usr/bin/chattr", "-i", stuck}, "");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(Log().find("TEMPMVX could not be emptied after BROKEN.ZIP (cannot remove " + stuck +
                       ": Operation not permitted), kept as found; no further archive is treated"),
            std::string::npos)
      << Log();
  EXPECT_EQ(area.Read("files/BROKEN.ZIP"), good.substr(0, good.size() / 2));
  EXPECT_EQ(area.Read("files/NEXT.ZIP"), good);
  EXPECT_FALSE(area.Exists("files/NEXT.LZH"));
}

}  // namespace

namespace {

// The board's user runs Morvel over a list root owns but lets the board's group write: the
// list is rewritten, and the log says that its owner could not be given back.
TEST_F(SharedBoardTest, AnOwnerThatCannotBeKeptIsSaidInTheLog) {
  if (!dos::IsSuperUser()) GTEST_SKIP() << "a list of another owner needs root to set up";
  Config("P Files.BBS\r\n");
  area.Write("files/Files.BBS", "UPLOAD.ZIP  An upload\r\n");
  e2e::MakeArchive('Z', area.Path("files/UPLOAD.ZIP"), e2e::SampleTree(false));
  e2e::MustRun({"chown", "-R", "65534:65534", area.path}, "");
  e2e::MustRun({"chown", "0:65534", area.Path("files/Files.BBS")}, "");
  fs::permissions(area.Path("files/Files.BBS"), fs::perms(0664));
  e2e::Result r = Morvel({}, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(area.Read("files/Files.BBS"), "UPLOAD.LZH  An upload\r\n");
  EXPECT_NE(Log().find("Files.BBS rewritten, but cannot give it owner 0, group 65534 and mode 0664: "
                       "Operation not permitted"),
            std::string::npos)
      << Log();
}

}  // namespace
