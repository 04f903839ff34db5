#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_host.h"
#include "platform/host/dir_listing.h"
#include "platform/host/letters.h"
#include "testkit/scratch_dir.h"

namespace {

// Runs `change` in another process (so that no change comes from this one) and waits
// for it; `change` answers whether it did what it was asked.
void InOtherProcess(const std::function<bool()>& change) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(change() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

bool MakeFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  return fd >= 0 && close(fd) == 0;
}

// Another process makes `name` in `dir` and, when `moveTime`, sets the directory's
// modification time a minute back, as a change the kept listing has not seen.
void CreateInOtherProcess(const std::string& dir, const std::string& name, bool moveTime) {
  InOtherProcess([&] {
    if (!MakeFile(dir + "/" + name)) return false;
    if (!moveTime) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return false;
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= 60;
    return utimensat(AT_FDCWD, dir.c_str(), times, 0) == 0;
  });
}

// Our own creation of Own.txt and its rename to Moved.txt, each seen by the next lookup.
void ResolvesAfterOwnCreationAndRename(const testkit::ScratchDir& dir) {
  dos::DosFile file;
  ASSERT_EQ(dos::Create(file, dir.path + "/Own.txt"), 0);
  EXPECT_EQ(dos::Close(file), 0);
  EXPECT_EQ(dos::ResolveHost("OWN.TXT"), dir.path + "/Own.txt");
  ASSERT_EQ(dos::Rename("OWN.TXT", "Moved.txt"), 0);
  EXPECT_EQ(dos::ResolveHost("MOVED.TXT"), dir.path + "/Moved.txt");
  EXPECT_EQ(dos::ResolveHost("OWN.TXT"), dir.path + "/OWN.TXT");
}

TEST(DosPath, AListingReadInTheTickOfAChangeIsReadAgain) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};  // made just now: its times lie within the last tick
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/NEW.TXT");
  CreateInOtherProcess(dir.path, "New.txt", false);
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/New.txt");
  CreateInOtherProcess(dir.path, "Tool.com", false);
  EXPECT_EQ(dos::FindHostEntry(dir.path, "TOOL.COM"), dir.path + "/Tool.com");
}

TEST(DosPath, AKeptListingServesUntilTheDirectoryChanges) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dos::SetWatchingForTest(false);         // the times alone decide
  dos::SetClockAheadForTest(1000000000);  // the directory counts as a second old
  size_t reads = dos::DirectoryReadsForTest();
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/NEW.TXT");
  EXPECT_EQ(dos::ResolveHost("OTHER.TXT"), dir.path + "/OTHER.TXT");
  EXPECT_EQ(dos::FindHostEntry(dir.path, "NONE.COM"), "");
  EXPECT_EQ(dos::DirectoryReadsForTest(), reads + 1);
  // A file another process makes between two lookups.
  CreateInOtherProcess(dir.path, "New.txt", true);
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/New.txt");
  EXPECT_EQ(dos::DirectoryReadsForTest(), reads + 2);
  // Our own creation forgets the listing at once, whatever the times show.
  ResolvesAfterOwnCreationAndRename(dir);
  ASSERT_EQ(dos::Erase("MOVED.TXT"), 0);
  EXPECT_EQ(dos::ResolveHost("MOVED.TXT"), dir.path + "/MOVED.TXT");
  dos::SetClockAheadForTest(0);
  dos::SetWatchingForTest(true);
}

TEST(DosPath, AWatchedListingFollowsEveryChangeWithoutReadingAgain) {
  int probe = inotify_init1(IN_CLOEXEC);
  if (probe < 0) GTEST_SKIP() << "this host gives no inotify instance";
  close(probe);
  testkit::ScratchDir dir{testkit::Cwd::kEnter};  // made just now: without the watch its listing would not be kept
  size_t reads = dos::DirectoryReadsForTest();
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/NEW.TXT");
  EXPECT_EQ(dos::ResolveHost("NONE.TXT"), dir.path + "/NONE.TXT");  // read again, watched
  // Another process's creation, the directory's times set back so that they hide it.
  CreateInOtherProcess(dir.path, "New.txt", true);
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/New.txt");
  InOtherProcess([&] { return unlink((dir.path + "/New.txt").c_str()) == 0; });
  EXPECT_EQ(dos::ResolveHost("NEW.TXT"), dir.path + "/NEW.TXT");
  // Our own creation, rename and removal.
  ResolvesAfterOwnCreationAndRename(dir);
  EXPECT_EQ(dos::DirectoryReadsForTest(), reads + 2);
  // The path now names another directory: read again.
  std::filesystem::create_directory(dir.path + "/Sub");
  dir.Write("Sub/Inner.txt", "");
  EXPECT_EQ(dos::ResolveHost("SUB\\INNER.TXT"), dir.path + "/Sub/Inner.txt");
  EXPECT_EQ(dos::FindHostEntry(dir.path + "/Sub", "NONE.TXT"), "");
  EXPECT_EQ(dos::FindHostEntry(dir.path + "/Sub", "NONE.DOC"), "");  // now watched
  std::filesystem::rename(dir.path + "/Sub", dir.path + "/Old");
  std::filesystem::create_directory(dir.path + "/Sub");
  dir.Write("Sub/Other.txt", "");
  reads = dos::DirectoryReadsForTest();
  EXPECT_EQ(dos::FindHostEntry(dir.path + "/Sub", "OTHER.TXT"), dir.path + "/Sub/Other.txt");
  EXPECT_EQ(dos::FindHostEntry(dir.path + "/Sub", "INNER.TXT"), "");
  EXPECT_EQ(dos::DirectoryReadsForTest(), reads + 1);
}

TEST(DosPath, ALargeDirectoryIsNotReadForANameOfFewLetters) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  for (int i = 0; i < 1000; ++i) dir.Write("F" + std::to_string(1000 + i), "");
  dir.Write("aB.1", "");
  dir.Write("Ab.1", "");
  size_t reads = dos::DirectoryReadsForTest();
  // Each spelling looked up: the same answers as a reading of the directory would give.
  EXPECT_EQ(dos::FindSpelling(dir.path, "AB.1"), "Ab.1");
  EXPECT_EQ(dos::ResolveHost("ab.1"), dir.path + "/Ab.1");
  EXPECT_EQ(dos::FindSpelling(dir.path, "ZZ.1"), "");
  EXPECT_EQ(dos::FindHostEntry(dir.path, "f1999"), dir.path + "/F1999");
  EXPECT_EQ(dos::DirectoryReadsForTest(), reads);
  // A name of many letters: one reading costs less than its 2^11 spellings.
  dir.Write("Readme.Txt", "");
  EXPECT_EQ(dos::FindSpelling(dir.path, "README.TXT"), "Readme.Txt");
  EXPECT_EQ(dos::DirectoryReadsForTest(), reads + 1);
}

TEST(DosPath, AWatchedListingThatLostChangesIsReadAgain) {
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limitFile >> limit) || limit > 100000) GTEST_SKIP() << "no small inotify queue here";
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  EXPECT_EQ(dos::FindHostEntry(dir.path, "NONE.TXT"), "");
  EXPECT_EQ(dos::FindHostEntry(dir.path, "NONE.DOC"), "");  // read again, watched
  // More changes than the queue holds, the last of them a name looked up afterwards.
  InOtherProcess([&] {
    for (long i = 0; i <= limit; ++i)
      if (!MakeFile(dir.path + "/f" + std::to_string(i))) return false;
    return true;
  });
  EXPECT_EQ(dos::FindHostEntry(dir.path, "F" + std::to_string(limit)),
            dir.path + "/f" + std::to_string(limit));
}

TEST(DosPath, HostPathsShowUnderTheLongestMount) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  mkdir((dir.path + "/files").c_str(), 0755);
  setenv("MORVEL_DRIVE_F", (dir.path + "/files").c_str(), 1);
  setenv("MORVEL_DRIVE_G", dir.path.c_str(), 1);
  dos::LoadDrives();
  EXPECT_EQ(dos::HostToDos("/srv/bbs/files"), "C:\\SRV\\BBS\\FILES");
  EXPECT_EQ(dos::HostToDos("/"), "C:\\");
  EXPECT_EQ(dos::HostToDos(dir.path + "/files/new"), "F:\\NEW");
  EXPECT_EQ(dos::HostToDos(dir.path + "/files"), "F:\\");
  EXPECT_EQ(dos::HostToDos(dir.path + "/other"), "G:\\OTHER");
  EXPECT_EQ(dos::ResolveHost("F:\\NEW"), dir.path + "/files/NEW");
  EXPECT_EQ(dos::CurrentDir(), "G:\\");
  unsetenv("MORVEL_DRIVE_F");
  unsetenv("MORVEL_DRIVE_G");
  dos::LoadDrives();
}

TEST(DosPath, NamesOfOneDirectoryResolveAsEachAlone) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  mkdir("Bin", 0755);
  dir.Write("Bin/Tool.Exe", "x");
  dir.Write("Bin/tool.bat", "1");
  dir.Write("Bin/TOOL.BAT", "2");
  dir.Write("Bin/TOOL.Bat", "3");
  std::vector<std::string> names = {"TOOL.COM", "TOOL.EXE", "tool.bat", "Tool.bAt"};
  std::vector<std::string> alone;
  for (auto& n : names) alone.push_back(dos::ResolveHost("bin\\" + n));
  EXPECT_EQ(dos::ResolveHostNames("bin\\", names), alone);
  EXPECT_EQ(alone[0], dir.path + "/Bin/TOOL.COM");  // missing: kept as written
  EXPECT_EQ(alone[1], dir.path + "/Bin/Tool.Exe");
  EXPECT_EQ(alone[2], dir.path + "/Bin/tool.bat");  // the exact name first
  EXPECT_EQ(alone[3], dir.path + "/Bin/TOOL.BAT");  // else the first in byte order
}

TEST(DosPath, ADirectoryRemovedIsResolvedAfreshFromWhatStays) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  mkdir("Sub", 0755);
  mkdir("Sub/Work", 0755);
  mkdir("Sub/Work/In", 0755);
  dir.Write("Sub/Work/In/f.txt", "x");
  EXPECT_EQ(dos::ResolveHost("SUB\\WORK\\IN\\F.TXT"), dir.path + "/Sub/Work/In/f.txt");
  std::filesystem::remove_all(dir.path + "/Sub/Work");
  mkdir("Sub/work", 0755);
  mkdir("Sub/work/in", 0755);
  dir.Write("Sub/work/in/F.TXT", "y");
  EXPECT_EQ(dos::ResolveHost("SUB\\WORK\\IN\\F.TXT"), dir.path + "/Sub/work/in/F.TXT");
  EXPECT_EQ(dos::ResolveHost("SUB\\WORK"), dir.path + "/Sub/work");
  EXPECT_EQ(dos::ResolveHost("SUB\\WORK\\NEW"), dir.path + "/Sub/work/NEW");
}

// The directory `held` and "Victim" beside it, each with `below`/F.TXT ("held", "victim"):
// a handle on `held`, or -1.
int HeldBesideAVictim(testkit::ScratchDir& dir, const std::string& held, const std::string& below) {
  for (const std::string& top : {held, std::string("Victim")}) {
    std::filesystem::create_directories(top + "/" + below);
    dir.Write(top + "/" + below + "/F.TXT", top == held ? "held" : "victim");
  }
  return open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Below a work directory handed down by descriptor, paths go through the descriptor: the
// name moved aside and a link put in its place change nothing, the DOS form and the
// current directory keep the name.
TEST(DosPath, AWorkDirectoryHandedDownIsReachedThroughItsDescriptor) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  int fd = HeldBesideAVictim(dir, "Work", "Sub");
  ASSERT_GE(fd, 0);
  setenv("MORVEL_WORKDIR_FD", std::to_string(fd).c_str(), 1);
  setenv("MORVEL_WORKDIR", (dir.path + "/Work").c_str(), 1);
  dos::LoadDrives();
  const std::string through = "/proc/self/fd/" + std::to_string(fd);
  EXPECT_EQ(dos::ResolveHost("WORK\\SUB\\F.TXT"), through + "/Sub/F.TXT");
  EXPECT_TRUE(dos::IsPassedWorkDir(dos::ResolveHost("WORK")));
  EXPECT_EQ(dos::HostToDos(through + "/Sub"), dos::HostToDos(dir.path + "/Work/Sub"));
  std::filesystem::rename("Work", "Old");
  std::filesystem::create_directory_symlink(dir.path + "/Victim", "Work");
  std::ifstream file(dos::ResolveHost("WORK\\SUB\\F.TXT"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "held");
  ASSERT_EQ(fchdir(fd), 0);
  EXPECT_EQ(dos::CurrentDir(), dos::HostToDos(dir.path + "/Work"));
  EXPECT_EQ(dos::ResolveHost("SUB"), through + "/Sub");
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  unsetenv("MORVEL_WORKDIR_FD");
  unsetenv("MORVEL_WORKDIR");
  dos::LoadDrives();
  close(fd);
}

// A drive whose root lies inside the directory handed down, and a current directory below
// it, reach that directory through the descriptor, though its name led elsewhere before
// this process started (a job's files directory, its name swapped for a link): the DOS
// names stay the drive's.
TEST(DosPath, ADriveInsideTheDirectoryHandedDownIsReachedThroughItsDescriptor) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  int fd = HeldBesideAVictim(dir, "Job", "files/Sub");
  ASSERT_GE(fd, 0);
  std::filesystem::rename("Job", "Old");
  std::filesystem::create_directory_symlink(dir.path + "/Victim", "Job");
  setenv("MORVEL_WORKDIR_FD", std::to_string(fd).c_str(), 1);
  setenv("MORVEL_WORKDIR", (dir.path + "/Job").c_str(), 1);
  setenv("MORVEL_DRIVE_Y", (dir.path + "/Job/files").c_str(), 1);
  dos::LoadDrives();
  const std::string through = "/proc/self/fd/" + std::to_string(fd);
  EXPECT_EQ(dos::ResolveHost("Y:\\SUB\\F.TXT"), through + "/files/Sub/F.TXT");
  std::ifstream file(dos::ResolveHost("Y:\\SUB\\F.TXT"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "held");
  EXPECT_EQ(dos::HostToDos(through + "/files/Sub"), "Y:\\SUB");
  ASSERT_EQ(fchdir(fd), 0);
  ASSERT_EQ(chdir("files/Sub"), 0);
  EXPECT_EQ(dos::CurrentDir(), "Y:\\SUB");
  EXPECT_EQ(dos::ResolveHost("F.TXT"), through + "/files/Sub/F.TXT");
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  for (const char* name : {"MORVEL_WORKDIR_FD", "MORVEL_WORKDIR", "MORVEL_DRIVE_Y"}) unsetenv(name);
  dos::LoadDrives();
  close(fd);
}

TEST(DosPath, ResolvesWithoutRegardToCaseExactMatchFirst) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  mkdir("Sub", 0755);
  dir.Write("Sub/Data.Zip", "x");
  dir.Write("Sub/b.txt", "1");
  dir.Write("Sub/B.TXT", "2");
  EXPECT_EQ(dos::ResolveHost("SUB\\DATA.ZIP"), dir.path + "/Sub/Data.Zip");
  EXPECT_EQ(dos::ResolveHost(dos::CurrentDir() + "\\sub\\data.zip"), dir.path + "/Sub/Data.Zip");
  EXPECT_EQ(dos::ResolveHost("sub\\b.txt"), dir.path + "/Sub/b.txt");
  EXPECT_EQ(dos::ResolveHost("sub\\b.Txt"), dir.path + "/Sub/B.TXT");  // byte order: 'B' < 'b'
  EXPECT_EQ(dos::ResolveHost("SUB\\NEW\\MORVEL.log"), dir.path + "/Sub/NEW/MORVEL.log");
  EXPECT_EQ(dos::ResolveHost("SUB\\..\\SUB\\.\\DATA.ZIP"), dir.path + "/Sub/Data.Zip");
}

TEST(DosPath, ChangeDirFollowsDosPaths) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  mkdir("work", 0755);
  ASSERT_EQ(dos::ChangeDir("WORK"), 0);
  EXPECT_EQ(dos::CurrentDir(), dos::HostToDos(dir.path) + "\\WORK");
  EXPECT_EQ(dos::ChangeDir("..\\NOWHERE"), 3);
  ASSERT_EQ(dos::ChangeDir("\\"), 0);
  EXPECT_EQ(dos::CurrentDir(), "C:\\");
}

TEST(DosPath, EightThreeNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"DATA.ZIP", true},    {"A", true},          {"ABCDEFGH.IJK", true}, {"ABCDEFGHI", false},
      {"A.ABCD", false},     {"A.B.C", false},     {".ZIP", false},        {"A.", false},
      {"MY FILE", false},    {"A+B", false},       {"A[1]", false},        {"NAME;1", false},
      {"A\x01", false},      {"\x82T\x82.TXT", true}, {".", false},        {"..", false},
  };
  for (auto& c : cases) EXPECT_EQ(dos::IsValid83(c.name), c.valid) << c.name;
}

TEST(DosPath, WildcardsFollowDos) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"DATA.ZIP", "*.*", true},  {"README", "*.*", true},    {"README", "*", true},
      {"DATA.ZIP", "*", false},   {"DATA.ZIP", "*.ZIP", true}, {"DATA.ZIP", "D?TA.*", true},
      {"DAT.ZIP", "DATA?.ZIP", false}, {"DAT.ZIP", "DAT?.ZIP", true}, {"data.zip", "*.ZIP", true},
      {"DATA.ZOO", "*.Z*", true}, {"DATA", "*.Z*", false},     {"A.BAT", "A.B?T", true},
  };
  for (auto& c : cases) EXPECT_EQ(dos::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(DosPath, SplitAndParameters) {
  std::string dir, name, ext;
  dos::SplitPath("C:\\FILES\\DATA.ZIP", &dir, &name, &ext);
  EXPECT_EQ(dir + "|" + name + "|" + ext, "C:\\FILES\\|DATA|.ZIP");
  dos::SplitPath("C:DATA", &dir, &name, &ext);
  EXPECT_EQ(dir + "|" + name + "|" + ext, "C:|DATA|");
  EXPECT_EQ(dos::ParamToDos("/srv/bbs/Data.zip"), "C:\\SRV\\BBS\\Data.zip");
  EXPECT_EQ(dos::ParamToDos("sub/Data.zip"), "sub\\Data.zip");
  EXPECT_EQ(dos::ParamToDos("DATA.ZIP"), "DATA.ZIP");
  EXPECT_EQ(dos::UpperCase("abc\x82z"), "ABC\x82Z");
}

TEST(DosFile, ReadOnlyRefusesWritingEvenForRoot) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  dir.Write("RO.TXT", "keep");
  chmod("RO.TXT", 0444);
  dos::DosFile f;
  EXPECT_EQ(dos::OpenReadWrite(f, "RO.TXT"), 5);
  EXPECT_EQ(dos::Create(f, "ro.txt"), 5);
  EXPECT_EQ(dos::Erase("RO.TXT"), 5);
  ASSERT_EQ(dos::OpenRead(f, "ro.txt"), 0);
  EXPECT_EQ(dos::Close(f), 0);
  EXPECT_EQ(dos::OpenRead(f, "MISSING.TXT"), 2);
  EXPECT_EQ(dos::OpenRead(f, "NODIR\\MISSING.TXT"), 3);
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetAttributes("RO.TXT", &attr), 0);
  EXPECT_EQ(attr, 0x21);
  ASSERT_EQ(dos::SetReadOnly("RO.TXT", false), 0);
  EXPECT_EQ(dos::OpenReadWrite(f, "RO.TXT"), 0);
  EXPECT_EQ(dos::Close(f), 0);
  EXPECT_EQ(dir.Read("RO.TXT"), "keep");
}

}  // namespace

namespace {

TEST(DosPath, ADriveWithoutRootStandsForItsCurrentDirectory) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  mkdir("Sub", 0755);
  mkdir("Mnt", 0755);
  mkdir("Mnt/In", 0755);
  setenv("MORVEL_DRIVE_G", (dir.path + "/Mnt").c_str(), 1);
  dos::LoadDrives();
  struct Case {
    const char* current;  // made current first
    const char* dosPath;
    std::string host;
  } cases[] = {
      {"SUB", "C:", dir.path + "/Sub"},
      {"SUB", "c:", dir.path + "/Sub"},
      {"SUB", "C:NAME.TXT", dir.path + "/Sub/NAME.TXT"},
      {"SUB", "C:..\\Mnt", dir.path + "/Mnt"},
      {"SUB", "C:\\", "/"},
      {"SUB", "G:", dir.path + "/Mnt"},  // another drive: its root
      {"SUB", "G:NAME.TXT", dir.path + "/Mnt/NAME.TXT"},
      {"G:\\IN", "G:", dir.path + "/Mnt/In"},
      {"G:\\IN", "G:NAME.TXT", dir.path + "/Mnt/In/NAME.TXT"},
      {"G:\\IN", "C:", "/"},
  };
  for (auto& c : cases) {
    ASSERT_EQ(dos::ChangeDir(dos::HostToDos(dir.path)), 0);
    ASSERT_EQ(dos::ChangeDir(c.current), 0) << c.current;
    EXPECT_EQ(dos::ResolveHost(c.dosPath), c.host) << c.current << " " << c.dosPath;
  }
  unsetenv("MORVEL_DRIVE_G");
  dos::LoadDrives();
}

}  // namespace
