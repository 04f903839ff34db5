// End to end: the built doscmd runs in a temporary directory; the tests look at its
// output, its exit status and the files it leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/program_guard.h"
#include "platform/host/child_console.h"
#include "platform/host/host_env.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Mounts a host directory as a drive for this process and the interpreters it starts,
// until it goes out of scope.
struct ScratchDrive {
  std::string variable;
  ScratchDrive(char letter, const std::string& hostDir)
      : variable(std::string("MORVEL_DRIVE_") + letter) {
    dos::SetEnv(variable, hostDir);
    dos::LoadDrives();
  }
  ~ScratchDrive() {
    dos::SetEnv(variable, "");
    dos::LoadDrives();
  }
};

class Doscmd : public ::testing::Test {
 protected:
  testkit::ScratchDir root{testkit::Cwd::kEnter};
  std::string work;  // host directory that doscmd runs in
  std::string exe = DOSCMD_PATH;

  void SetUp() override {
    work = root.path + "/work";
    fs::create_directory(work);
    ASSERT_EQ(dos::ChangeDir(dos::HostToDos(work)), 0);
    dos::SetEnv("ECHO_ARGS_LOG", root.path + "/args.log");
    for (const char* v : {"ECHO_ARGS_EXIT", "ECHO_ARGS_STDIN", "ECHO_ARGS_KILL", "ECHO_ARGS_PPID", "DOSCMD_PROBE",
                          "MORVEL_AREA", "MORVEL_BATCH", "MORVEL_BATCH_ID"})
      dos::SetEnv(v, "");
  }

  std::string W(const std::string& name) const { return work + "/" + name; }
  std::string Dos(const std::string& name) const { return dos::HostToDos(W(name)); }
  std::string Log() const { return testkit::FileContents(root.path + "/args.log"); }

  // A private copy of doscmd with the echo program as dosbin/<names>.
  void InstallDosBin(std::initializer_list<const char*> names) {
    fs::create_directories(root.path + "/bin/dosbin");
    fs::copy_file(DOSCMD_PATH, root.path + "/bin/doscmd", fs::copy_options::overwrite_existing);
    for (const char* n : names)
      fs::copy_file(ECHO_ARGS_PATH, root.path + "/bin/dosbin/" + n,
                    fs::copy_options::overwrite_existing);
    exe = root.path + "/bin/doscmd";
  }

  testkit::Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return testkit::RunProgram(argv, "", {}, input);
  }
  testkit::Result C(const std::string& line) { return Run({"/c " + line}); }

  bool ReadOnly(const std::string& name) {
    uint8_t a = 0;
    EXPECT_EQ(dos::GetAttributes(Dos(name), &a), 0) << name;
    return a & dos::kAttrReadOnly;
  }
  uint32_t Time(const std::string& name) {
    dos::SearchRec s;
    EXPECT_EQ(dos::FindFirst(Dos(name), dos::kAttrAny, s), 0) << name;
    return s.entry.time;
  }
  std::vector<std::string> Listing(const std::string& dir = ".") {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(W(dir))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(Doscmd, OneLineCommands) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int code;
  } cases[] = {
      {{"/c echo hello"}, "hello\r\n", 0},
      {{"/C", "echo", "two  blanks"}, "two  blanks\r\n", 0},
      {{"/c", "echo."}, "\r\n", 0},
      {{"/c echo"}, "ECHO is on\r\n", 0},
      {{"/c echo gone > nul "}, "", 0},
      {{"/c echo gone >NUL"}, "", 0},
      {{"/c echo shown > Con"}, "shown \r\n", 0},
      {{"/c @rem nothing at all"}, "", 0},
      {{"/c nosuchprogram -x"}, "Bad command or file name\r\n", 2},
      {{"/c NOSUCH.EXE > nul"}, "Bad command or file name\r\n", 2},
      {{"/c ctty nul"}, "", 0},
      {{"/c exit 7"}, "", 7},
      {{"/Cecho glued"}, "glued\r\n", 0},
  };
  for (auto& c : cases) {
    testkit::Result r = Run(c.args);
    EXPECT_EQ(r.output, c.out) << c.args[0];
    EXPECT_EQ(r.exitCode, c.code) << c.args[0];
  }
}

TEST_F(Doscmd, RedirectsOutputToFilesWithOrWithoutBlank) {
  EXPECT_EQ(C("echo one>out.txt").exitCode, 0);
  C("echo two >> out.txt");
  C("echo three>>out.txt");
  EXPECT_EQ(testkit::FileContents(W("out.txt")), "one\r\ntwo \r\nthree\r\n");
  C("echo fresh > OUT.TXT");
  EXPECT_EQ(testkit::FileContents(W("out.txt")), "fresh \r\n");
  EXPECT_EQ(Listing(), Names{"out.txt"});
}

TEST_F(Doscmd, RunsMorvelStyleBatchFilesSilently) {
  InstallDosBin({"lha", "pkunzip", "scan"});
  dos::SetEnv("ECHO_ARGS_EXIT", "3");
  root.Write("work/arcmvx.bat",
       "@echo off > nul\r\nCTTY NUL\r\nlha x C:\\FILES\\DATA.LZH \r\nCTTY CON\r\n");
  for (const char* tail : {"/C arcmvx.bat", "/C arcmvx", "/c  ARCMVX.BAT"}) {
    fs::remove(root.path + "/args.log");
    testkit::Result r = Run({tail});
    EXPECT_EQ(r.output, "") << tail;    // the program's own "out" went to NUL
    EXPECT_EQ(r.exitCode, 3) << tail;    // the last command that set a status
    EXPECT_EQ(Log(), "name:" + root.path + "/bin/dosbin/lha\n[x]\n[C:\\FILES\\DATA.LZH]\n")
        << tail;
  }
  // The console comes back after CTTY CON; a missing program is silent under CTTY NUL.
  root.Write("work/gorvalin.bat", "@echo off\nctty nul\nmissing\necho hidden\nCTTY CON\necho back\n");
  testkit::Result r = Run({"/c  gorvalin.bat"});
  EXPECT_EQ(r.output, "back\r\n");
  EXPECT_EQ(r.exitCode, 2);
}

TEST_F(Doscmd, DosProgramsGetTheirArgumentsAsTyped) {
  InstallDosBin({"scan", "arj"});
  testkit::Result r = C("SCAN.EXE  C:\\X\\TEMPMVX\\*.* /A /NOMEM");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "out\n");
  r = C("Arj m -e -jm C:\\T\\A.ARJ C:\\T\\*.* -zC:\\HDR.TXT  > nul");
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(Log(), "name:" + root.path + "/bin/dosbin/scan\n[C:\\X\\TEMPMVX\\*.*]\n[/A]\n[/NOMEM]\n" +
                       "name:" + root.path + "/bin/dosbin/arj\n[m]\n[-e]\n[-jm]\n[C:\\T\\A.ARJ]\n" +
                       "[C:\\T\\*.*]\n[-zC:\\HDR.TXT]\n");
  // An installed program comes before one of the same name in the current directory (an
  // upload there never runs in its place); others are found in the current directory, and
  // take standard input from '<'.
  fs::copy_file(ECHO_ARGS_PATH, W("SCAN.EXE"));
  root.Write("work/ARJ.BAT", "echo hijacked\r\n");
  fs::copy_file(ECHO_ARGS_PATH, W("TOOL.EXE"));
  root.Write("work/banniere", "banner text\r\n");
  dos::SetEnv("ECHO_ARGS_STDIN", "1");
  fs::remove(root.path + "/args.log");
  r = C("scan <banniere > nul");
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(Log(), "name:" + root.path + "/bin/dosbin/scan\nstdin:banner text\r\n\n");
  r = C("arj l A.ARJ");
  EXPECT_EQ(r.output.find("hijacked"), std::string::npos);
  fs::remove(root.path + "/args.log");
  r = C("tool <banniere");
  EXPECT_EQ(Log(), "name:" + W("TOOL.EXE") + "\nstdin:banner text\r\n\n");
  // A file to read from that is not there (a comment file for pkzip -z or zoo): the
  // program never starts.
  fs::remove(root.path + "/args.log");
  r = C("tool <NOHDR.TXT > nul");
  EXPECT_EQ(r.output, "File not found\r\n");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_FALSE(fs::exists(root.path + "/args.log"));
}

TEST_F(Doscmd, HostProgramsGetHostPathsAndExpandedWildcards) {
  fs::create_directories(root.path + "/hostbin");
  fs::copy_file(ECHO_ARGS_PATH, root.path + "/hostbin/tool");
  std::string oldPath = getenv("PATH");
  dos::SetEnv("PATH", "relative:" + root.path + "/hostbin:" + oldPath);
  fs::create_directory(W("Sub"));
  root.Write("work/Sub/b.txt", "");
  root.Write("work/Sub/a.TXT", "");
  root.Write("work/Sub/c.doc", "");
  std::string sub = Dos("Sub");
  testkit::Result r = C("TOOL.EXE -x " + sub + "\\*.TXT sub\\c.doc " + sub + "\\*.ZZZ x:qqq /y");
  dos::SetEnv("PATH", oldPath);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Log(), "name:" + root.path + "/hostbin/tool\n[-x]\n[" + W("Sub/a.TXT") + "]\n[" +
                       W("Sub/b.txt") + "]\n[" + W("Sub/c.doc") + "]\n[" + W("Sub") +
                       "/*.ZZZ]\n[x:qqq]\n[/y]\n");
}

// Under the guard Morvel sets, the step's own batch file runs when its tail names it;
// otherwise dosbin/ and the host PATH come before the current directory, and nothing that
// lies in the area (or that a link leads to there) runs, however it is named.
TEST_F(Doscmd, ProgramsInTheGuardedAreaNeverRun) {
  fs::create_directories(root.path + "/hostbin");
  fs::create_directories(W("SUB"));
  for (const char* name : {"tool", "step"})
    fs::copy_file(ECHO_ARGS_PATH, root.path + "/hostbin/" + name);
  fs::copy_file(ECHO_ARGS_PATH, W("SUB/deep"));
  fs::create_symlink(W("SUB/deep"), root.path + "/hostbin/sneak");
  root.Write("work/TOOL.BAT", "@echo the area's tool\r\n");
  root.Write("work/ONLY.BAT", "@echo only in the area\r\n");
  std::string identity;
  ASSERT_TRUE(dos::WriteStepBatch(W("STEP.BAT"), "@echo off\r\necho step ran\r\nonly\r\n", &identity));
  std::string oldPath = getenv("PATH");
  dos::SetEnv("PATH", root.path + "/hostbin:" + W("SUB") + ":" + oldPath);
  const std::string area = fs::canonical(work), elsewhere = fs::canonical(root.path) / "elsewhere";
  const std::string bad = "Bad command or file name\r\n";
  struct Case {
    std::string area, line, out;
    int code;
    std::string ran;  // the echo program that ran, if any
  } cases[] = {
      {area, "tool", "out\n", 0, root.path + "/hostbin/tool"},
      {area, "only", bad, 2, ""},
      {area, "ONLY.BAT", bad, 2, ""},
      {area, Dos("ONLY.BAT"), bad, 2, ""},
      {area, "sub\\deep", bad, 2, ""},
      {area, "deep", bad, 2, ""},   // a PATH directory inside the area
      {area, "sneak", bad, 2, ""},  // a link on the PATH that leads into the area
      {area, "step", "step ran\r\n" + bad, 2, ""},  // not the host's step
      {elsewhere, "only", "only in the area\r\n", 0, ""},
      {elsewhere, "deep", "out\n", 0, W("SUB/deep")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line + (c.area == area ? " in the area" : " outside it"));
    dos::SetEnv("MORVEL_AREA", c.area);
    dos::SetEnv("MORVEL_BATCH", area + "/STEP.BAT");
    dos::SetEnv("MORVEL_BATCH_ID", identity.substr(identity.find('=') + 1));
    fs::remove(root.path + "/args.log");
    testkit::Result r = C(c.line);
    EXPECT_EQ(r.output, c.out);
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(Log(), c.ran.empty() ? "" : "name:" + c.ran + "\n");
  }
  // The file written, but another user's (the area's owner had made it, and can change it).
  if (geteuid() == 0) {
    ASSERT_EQ(chown(W("STEP.BAT").c_str(), 65534, 65534), 0);
    EXPECT_EQ(C("step").output, "Batch file replaced: not run\r\n");
  }
  // Another file put under the step batch file's name (as the area's owner can) is not it.
  root.Write("work/OTHER.BAT", "@echo the owner's own\r\n");
  fs::rename(W("OTHER.BAT"), W("STEP.BAT"));
  testkit::Result replaced = C("step");
  EXPECT_EQ(replaced.output, "Batch file replaced: not run\r\n");
  EXPECT_EQ(replaced.exitCode, 5);
  dos::SetEnv("PATH", oldPath);
  // The installed programs run even where the area holds the installation.
  InstallDosBin({"prog"});
  dos::SetEnv("MORVEL_AREA", fs::canonical(root.path));
  EXPECT_EQ(C("prog").output, "out\n");
}

TEST_F(Doscmd, ExitStatusFollowsTheLastCommandThatSetsOne) {
  InstallDosBin({"prog"});
  root.Write("work/A.TXT", "a");
  struct Case {
    std::string batch;
    int code;
  } cases[] = {
      {"prog\r\necho done\r\nrem\r\nctty nul\r\nctty con\r\ncls\r\n", 5},
      {"prog\r\ncopy A.TXT B.TXT > nul\r\n", 0},
      {"prog\r\ncopy MISSING.TXT B.TXT > nul\r\n", 2},
      {"prog\r\ndel MISSING.TXT > nul\r\n", 2},
      {"prog\r\ncd NOWHERE > nul\r\n", 3},
      {"prog\r\nmd A.TXT > nul\r\n", 5},
      {"prog\r\ntype A.TXT > nul\r\n", 0},
      {"prog\r\nnosuch > nul\r\necho still\r\n", 2},
  };
  dos::SetEnv("ECHO_ARGS_EXIT", "5");
  for (auto& c : cases) {
    root.Write("work/STEP.BAT", "@echo off\r\n" + c.batch);
    EXPECT_EQ(Run({"/c step"}).exitCode, c.code) << c.batch;
  }
  dos::SetEnv("ECHO_ARGS_EXIT", "");
  dos::SetEnv("ECHO_ARGS_KILL", "1");
  EXPECT_NE(C("prog").exitCode, 0);
}

std::string shown;  // what the interpreter printed through dos::Exec
void Show(const std::string& text) { shown += text; }

// Started as Morvel starts it (dos::Exec, which offers the handover), the interpreter
// gives the output, files and exit status it gives without the offer; the last program
// takes over its process (the program's parent is the starter) exactly where nothing is
// left to do after it.
TEST_F(Doscmd, LastProgramTakesOverTheInterpretersProcess) {
  InstallDosBin({"prog"});
  root.Write("bin/dosbin/broken", "no program at all\n");  // found, but it cannot start
  fs::permissions(root.path + "/bin/dosbin/broken", fs::perms::owner_all);
  root.Write("work/INNER.BAT", "@echo off\r\nprog inner\r\n");
  const std::string prompt = dos::HostToDos(work) + ">";
  const std::string morvelForm = "@echo off > nul\r\nCTTY NUL\r\nprog x\r\nCTTY CON\r\n";
  struct Case {
    std::string batch;  // STEP.BAT, when the line runs it
    std::string line;
    const char* exitCode;  // "" for a program killed by SIGTERM
    bool handedOver;
    std::string out;
    int status;
  } cases[] = {
      {"", "prog one two > out.txt", "5", true, "", 5},
      {"", "prog", "", true, "", 128 + 15},  // killed before its output left its buffer
      {"", "if not errorlevel 1 prog", "7", true, "out\n", 7},
      {morvelForm, "step", "3", true, "", 3},
      {morvelForm, "step > nul", "", true, "", 128 + 15},
      {"@echo off\r\nprog\r\necho done\r\n", "step", "0", false, "out\ndone\r\n", 0},
      {"prog\r\nrem seen\r\n", "step", "0", false, prompt + "prog\r\nout\n" + prompt + "rem seen\r\n", 0},
      {"@echo off\r\nprog\r\nrem > made.txt\r\n", "step", "0", false, "out\n", 0},
      {"@echo off\r\nprog\r\n:end\r\n@ctty con\r\necho on\r\n", "step", "4", true, "out\n", 4},
      {"@echo off\r\ncall inner\r\nctty con\r\n", "step", "6", true, "out\n", 6},
      {"@echo off\r\ncall inner\r\necho back\r\n", "step", "6", false, "out\nback\r\n", 6},
      {"@echo off\r\ninner\r\necho never\r\n", "step", "6", true, "out\n", 6},
      {"", "broken > out.txt", "0", false, "Bad command or file name\r\n", -1},
  };
  dos::SetEnv("ECHO_ARGS_PPID", "1");
  const std::string starter = "ppid:" + std::to_string(::getpid()) + "\n";
  for (auto& c : cases) {
    SCOPED_TRACE(c.batch + "/" + c.line);
    dos::SetEnv("ECHO_ARGS_EXIT", c.exitCode);
    dos::SetEnv("ECHO_ARGS_KILL", *c.exitCode ? "" : "1");
    root.Write("work/STEP.BAT", c.batch);
    auto fresh = [&] {
      for (const char* f : {"args.log", "work/out.txt", "work/made.txt"}) fs::remove(root.path + "/" + f);
    };
    fresh();
    testkit::Result plain = C(c.line);
    std::string plainLog = Log(), plainFile = testkit::FileContents(W("out.txt"));
    bool plainMade = fs::exists(W("made.txt"));
    fresh();
    shown.clear();
    dos::SetChildConsole({nullptr, &Show});
    dos::ExecResult offered = dos::Exec(exe, "/c " + c.line, dos::Console::Screen);
    dos::SetChildConsole({});
    std::string log = Log();
    EXPECT_EQ(offered.startError, 0);
    EXPECT_EQ(offered.status, plain.exitCode) << "the status of the run without the offer";
    if (c.status >= 0) {
      EXPECT_EQ(offered.status, c.status);
    }
    EXPECT_EQ(shown, plain.output);
    EXPECT_EQ(shown, c.out);
    EXPECT_EQ(testkit::FileContents(W("out.txt")), plainFile);
    EXPECT_EQ(fs::exists(W("made.txt")), plainMade);
    // The same program ran with the same arguments; only its parent differs.
    size_t at = log.find("ppid:");
    if (c.line.find("broken") == std::string::npos) {
      ASSERT_NE(at, std::string::npos) << log;
    }
    if (at != std::string::npos) {
      EXPECT_EQ(log.substr(at, log.find('\n', at) + 1 - at) == starter, c.handedOver) << log;
      EXPECT_EQ(log.substr(0, at), plainLog.substr(0, plainLog.find("ppid:")));
    }
  }
  // The run without the offer went through a program that cannot start; both say so.
  EXPECT_NE(C("broken").exitCode, 0);
}

TEST_F(Doscmd, ErrorlevelOfAProgramAndItsTest) {
  InstallDosBin({"prog"});
  struct Case {
    const char* exitCode;  // "" for a program killed by SIGTERM
    std::string test;
    std::string out;
    int code;
  } cases[] = {
      {"5", "if errorlevel 5 echo set", "set\r\n", 5},
      {"5", "if errorlevel 6 echo set", "", 5},
      {"7", "if errorlevel 5 echo set", "set\r\n", 7},  // 5 or above
      {"5", "if not errorlevel 6 echo below", "below\r\n", 5},
      {"0", "if errorlevel 1 echo set", "", 0},
      {"", "if errorlevel 143 echo set", "set\r\n", 128 + 15},  // 128 + the signal
      {"", "if errorlevel 144 echo set", "", 128 + 15},
  };
  for (auto& c : cases) {
    dos::SetEnv("ECHO_ARGS_EXIT", c.exitCode);
    dos::SetEnv("ECHO_ARGS_KILL", *c.exitCode ? "" : "1");
    root.Write("work/STEP.BAT", "@echo off\r\nprog > nul\r\n" + c.test + "\r\n");
    testkit::Result r = Run({"/c step"});
    EXPECT_EQ(r.output, c.out) << c.exitCode << " " << c.test;
    EXPECT_EQ(r.exitCode, c.code) << c.exitCode << " " << c.test;
  }
}

TEST_F(Doscmd, BatchFilesEchoTakeParametersAndEndAtCtrlZ) {
  root.Write("work/SHOW.BAT", "echo %1-%2\nrem skipped\n@echo quiet\ncd\n\x1a" "echo after the end\n");
  testkit::Result r = C("show one two");
  std::string prompt = dos::HostToDos(work) + ">";
  EXPECT_EQ(r.output, prompt + "echo one-two\r\none-two\r\n" + prompt + "rem skipped\r\nquiet\r\n" +
                       prompt + "cd\r\n" + dos::HostToDos(work) + "\r\n");
  root.Write("work/FLOW.BAT",
       "@echo off\r\nset WHO=%1\r\nif \"%WHO%\"==\"\" goto none\r\necho hello %WHO%\r\n"
       "goto end\r\n:none\r\necho nobody\r\n:end\r\nif not exist FLOW.BAT echo lost\r\n");
  EXPECT_EQ(C("flow world").output, "hello world\r\n");
  EXPECT_EQ(C("flow").output, "nobody\r\n");
}

TEST_F(Doscmd, SetReachesLaterCommandsAndChildren) {
  InstallDosBin({"probe"});
  // Named so that no host program comes first (the host's env would).
  root.Write("work/ENVPROBE.BAT", "@echo off\r\nset doscmd_probe=seen value\r\nprobe\r\necho %DOSCMD_PROBE%\r\n"
                          "set DOSCMD_PROBE=\r\nset DOSCMD_PROBE\r\n");
  testkit::Result r = C("envprobe");
  EXPECT_EQ(Log(), "name:" + root.path + "/bin/dosbin/probe\nprobe:seen value\n");
  EXPECT_EQ(r.output, "out\nseen value\r\nEnvironment variable DOSCMD_PROBE not defined\r\n");
}

TEST_F(Doscmd, CopyKeepsDatesAndFollowsWildcardTargets) {
  root.Write("work/one.txt", "1");
  root.Write("work/TWO.TXT", "22");
  root.Write("work/three.doc", "333");
  fs::create_directory(W("dest"));
  fs::last_write_time(W("one.txt"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  struct Case {
    std::string line;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
  } cases[] = {
      {"copy one.txt copy.cpy", {{"copy.cpy", "1"}}},
      {"copy ONE.TXT dest", {{"dest/one.txt", "1"}}},
      {"copy *.txt dest\\", {{"dest/one.txt", "1"}, {"dest/TWO.TXT", "22"}}},
      {"copy *.TXT *.BAK", {{"one.BAK", "1"}, {"TWO.BAK", "22"}}},
      {"copy one.txt+two.txt+three.doc all.dat", {{"all.dat", "122333"}}},
      {"copy *.txt both.dat", {{"both.dat", "122"}}},
      {"copy " + Dos("three.doc") + " " + Dos("dest"), {{"dest/three.doc", "333"}}},
  };
  for (auto& c : cases) {
    testkit::Result r = C(c.line);
    EXPECT_EQ(r.exitCode, 0) << c.line << r.output;
    for (auto& [name, content] : c.files) EXPECT_EQ(testkit::FileContents(W(name)), content) << c.line;
  }
  EXPECT_EQ(Time("copy.cpy"), Time("one.txt"));
  EXPECT_EQ(Time("dest/one.txt"), Time("one.txt"));
  EXPECT_EQ(C("copy two.txt dest > nul").output, "");
  EXPECT_EQ(C("copy three.doc dest").output, "        1 file(s) copied\r\n");
  EXPECT_EQ(Listing("dest"), (Names{"TWO.TXT", "one.txt", "three.doc"}));
}

TEST_F(Doscmd, CopyRefusesReadOnlyTargetsAndMissingSources) {
  root.Write("work/new.txt", "new");
  root.Write("work/locked.txt", "old");
  ASSERT_EQ(C("attrib +R locked.txt").exitCode, 0);
  EXPECT_TRUE(ReadOnly("locked.txt"));
  testkit::Result r = C("copy new.txt locked.txt");
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(testkit::FileContents(W("locked.txt")), "old");
  r = C("copy nothere.txt x.txt");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, "File not found - nothere.txt\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(C("copy new.txt NEW.TXT").exitCode, 5);
  EXPECT_EQ(C("copy new.txt nodir\\x.txt").exitCode, 3);
  EXPECT_EQ(Listing(), (Names{"locked.txt", "new.txt"}));  // no temporary left anywhere
}

TEST_F(Doscmd, DelWithWildcardsSparesReadOnlyFiles) {
  for (const char* n : {"a.tmp", "b.tmp", "keep.tmp", "c.txt"}) root.Write(std::string("work/") + n, n);
  C("attrib +r keep.tmp");
  testkit::Result r = C("del *.tmp");
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(Listing(), (Names{"c.txt", "keep.tmp"}));
  EXPECT_EQ(C("erase C.TXT").exitCode, 0);
  EXPECT_EQ(C("del *.zzz").exitCode, 2);
  EXPECT_EQ(Listing(), Names{"keep.tmp"});
}

TEST_F(Doscmd, AttribOnADriveRecursesAndGivesWriteBack) {
  // The drive is a scratch one over the test's directory: should "Q:" stand for its root
  // instead of the current directory, the walk finds OUTSIDE.TXT, not the host's root.
  ScratchDrive drive('Q', root.path);
  root.Write("OUTSIDE.TXT", "x");
  fs::permissions(root.path + "/OUTSIDE.TXT", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directories(W("TEMPMVX/DEEP"));
  for (const char* n : {"top.txt", "TEMPMVX/a.txt", "TEMPMVX/DEEP/b.txt"}) root.Write(std::string("work/") + n, "x");
  EXPECT_EQ(C("attrib +R +H *.* /S").exitCode, 0);
  for (const char* n : {"top.txt", "TEMPMVX/a.txt", "TEMPMVX/DEEP/b.txt"})
    EXPECT_TRUE(ReadOnly(n)) << n;
  ASSERT_EQ(dos::HostToDos(work), "Q:\\WORK");
  EXPECT_EQ(C("attrib -R -H Q: /S > nul").exitCode, 0);
  for (const char* n : {"top.txt", "TEMPMVX/a.txt", "TEMPMVX/DEEP/b.txt"})
    EXPECT_FALSE(ReadOnly(n)) << n;
  EXPECT_TRUE(ReadOnly("../OUTSIDE.TXT"));
  C("attrib +r top.txt");
  EXPECT_EQ(C("attrib top.txt").output, "A    R     " + Dos("top.txt") + "\r\n");
  EXPECT_EQ(C("attrib -r nothing.*").exitCode, 2);
  // Without /S only the named directory's files change.
  EXPECT_EQ(C("attrib +R TEMPMVX").exitCode, 0);
  EXPECT_TRUE(ReadOnly("TEMPMVX/a.txt"));
  EXPECT_FALSE(ReadOnly("TEMPMVX/DEEP/b.txt"));
}

// A walk goes down real subdirectories only: a directory link to another tree, or round
// to the directory itself, is passed over, with and without wildcards in the name.
TEST_F(Doscmd, AttribWalksNeverDescendThroughALink) {
  fs::create_directories(root.path + "/other");
  fs::create_directories(W("REAL"));
  root.Write("other/FAR.TXT", "far");
  root.Write("work/REAL/NEAR.TXT", "near");
  fs::create_directory_symlink(root.path + "/other", W("LINKED"));
  fs::create_directory_symlink(work, W("ROUND"));
  for (const char* line : {"attrib -R *.* /S", "attrib -R FAR.TXT /S", "attrib -R /S"}) {
    SCOPED_TRACE(line);
    fs::permissions(root.path + "/other/FAR.TXT", fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(W("REAL/NEAR.TXT"), fs::perms::owner_write, fs::perm_options::remove);
    testkit::Result r = C(line);
    EXPECT_TRUE(ReadOnly("LINKED/FAR.TXT"));
    EXPECT_EQ(r.output.find("ROUND"), std::string::npos) << r.output;
    if (std::string(line) != "attrib -R FAR.TXT /S") {
      EXPECT_FALSE(ReadOnly("REAL/NEAR.TXT"));
    }
  }
  EXPECT_EQ(C("attrib *.* /S").output, "A          " + Dos("REAL/NEAR.TXT") + "\r\n");
}

TEST_F(Doscmd, AttribListsTheTreeWithTheHostSpelling) {
  fs::create_directories(W("Sub/Deep"));
  for (const char* n : {"top.txt", "Sub/Mixed.Txt", "Sub/Deep/low.doc"}) root.Write(std::string("work/") + n, "x");
  C("attrib +R Sub\\Mixed.Txt");
  EXPECT_EQ(C("attrib *.* /S").output, "A          " + dos::HostToDos(W("top.txt")) + "\r\n" +
                                         "A    R     " + dos::HostToDos(W("Sub/Mixed.Txt")) + "\r\n" +
                                         "A          " + dos::HostToDos(W("Sub/Deep/low.doc")) + "\r\n");
  EXPECT_EQ(C("attrib -R *.TXT /S").exitCode, 0);
  EXPECT_FALSE(ReadOnly("Sub/Mixed.Txt"));
  EXPECT_EQ(C("attrib -R *.ZZZ /S").exitCode, 2);
  EXPECT_EQ(C("attrib -R NOWHERE\\*.* /S").exitCode, 3);
}

TEST_F(Doscmd, DirectoriesRenameAndType) {
  root.Write("work/SHOW.BAT", "@echo off\r\nmd NEWDIR\r\ncd newdir\r\ncd\r\ncd..\r\nrd NEWDIR\r\ncd\r\n");
  testkit::Result r = C("show");
  EXPECT_EQ(r.output, Dos("NEWDIR") + "\r\n" + dos::HostToDos(work) + "\r\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Listing(), Names{"SHOW.BAT"});
  EXPECT_EQ(C("rd NOTHERE > nul").exitCode, 3);
  root.Write("work/a.txt", "text\r\n\x1a" "after");
  root.Write("work/b.txt", "b");
  EXPECT_EQ(C("type A.TXT").output, "text\r\n");
  EXPECT_EQ(C("type none.txt").exitCode, 2);
  EXPECT_EQ(C("ren *.txt *.old").exitCode, 0);
  EXPECT_EQ(C("ren a.old b.old").exitCode, 5);
  EXPECT_EQ(C("rename A.OLD c.new").exitCode, 0);
  EXPECT_EQ(Listing(), (Names{"SHOW.BAT", "b.old", "c.new"}));
}

TEST_F(Doscmd, InteractivePromptRunsUntilExit) {
  testkit::Result r = Run({}, "echo hi\r\ncd\nexit\necho never\n");
  std::string dir = dos::HostToDos(work);
  EXPECT_EQ(r.output, dir + ">hi\r\n" + dir + ">" + dir + "\r\n" + dir + ">");
  EXPECT_EQ(r.exitCode, 0);
  r = Run({}, "echo off\necho quiet\nnosuch");
  EXPECT_EQ(r.output, dir + ">quiet\r\nBad command or file name\r\n");
  EXPECT_EQ(r.exitCode, 2);
}

TEST_F(Doscmd, DevicesAndDrives) {
  Run({"/c copy con NOTE.TXT > nul"}, "typed\r\n\x1a" "ignored");
  EXPECT_EQ(testkit::FileContents(W("NOTE.TXT")), "typed\r\n");
  EXPECT_EQ(C("copy note.txt NUL").exitCode, 0);
  EXPECT_EQ(C("copy note.txt con > nul").output, "");
  EXPECT_EQ(C("type note.txt > con").output, "typed\r\n");
  fs::create_directory(root.path + "/q");
  dos::SetEnv("MORVEL_DRIVE_Q", root.path + "/q");
  root.Write("work/DRIVE.BAT", "@echo off\r\nq:\r\ncd\r\nmd SUB\r\ncd sub\r\ncd\r\n");
  testkit::Result r = C("drive");
  dos::SetEnv("MORVEL_DRIVE_Q", "");
  EXPECT_EQ(r.output, "Q:\\\r\nQ:\\SUB\r\n");
  EXPECT_TRUE(fs::is_directory(root.path + "/q/SUB"));
  root.Write("work/LIST.BAT", "@echo off\r\nset DOSCMD_PROBE=listed\r\nset\r\n");
  EXPECT_NE(C("list").output.find("DOSCMD_PROBE=listed\r\n"), std::string::npos);
}

}  // namespace
